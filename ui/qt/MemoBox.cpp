#include "ui/qt/MemoBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace solvane::qt {

namespace {

// Characters that end a line. A carriage return and a line feed together end one line, as in
// a text box. The editor's document keeps its own separators in the text it hands out:
// U+2029 (paragraph separator) between its blocks, U+FDD0 and U+FDD1 where a frame begins
// and ends (QTextBeginningOfFrame, QTextEndOfFrame), and each of them starts a new line in
// the editor; text pasted from it may carry them, so each ends a line here too, and the
// buffer and the editor count the same lines.
bool IsBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
}

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The editor's lines: its blocks, less the empty one a final line break leaves.
std::size_t EditorLineCount(const QPlainTextEdit& editor) {
    const QTextDocument* doc = editor.document();
    const auto blocks = static_cast<std::size_t>(doc->blockCount());
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

bool IsModifierAlone(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_Mode_switch:
        case Qt::Key_unknown:
            return true;
        default:
            return false;
    }
}

// Wide enough that no line of the box wraps.
constexpr qreal kUnwrapped = 1e7;
// The editor's step for the arrows of its horizontal scroll bar.
constexpr int kHorizontalStep = 20;

}  // namespace

namespace {

// The box's editor. It tells the box which key or keyboard menu event it has just left
// unhandled (nullptr for any other), since Qt hands such an event on to the parent, the
// box, next.
class MemoEditor final : public QPlainTextEdit {
  public:
    MemoEditor(QWidget* box, std::function<void(const QEvent*)> leftUnhandled)
        : QPlainTextEdit(box), leftUnhandled_(std::move(leftUnhandled)) {}

  protected:
    bool event(QEvent* event) override {
        const bool handled = QPlainTextEdit::event(event);
        const bool passesUp =
            event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::ContextMenu;
        leftUnhandled_(passesUp && !(handled && event->isAccepted()) ? event : nullptr);
        return handled;
    }

    // The lines are plain text, and so is all a paste or a drop brings into them: the text
    // of the clipboard, the selection or the drop, or nothing when it holds none (an image,
    // a file list without text, or no owner at all, as on a fresh X session). The editor's
    // own way in reads the first of the offered formats without looking whether there is
    // one, and a clipboard that offers none ends it with a null read.
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return source != nullptr && source->hasText();
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (isReadOnly() || !canInsertFromMimeData(source)) return;
        insertPlainText(PlainTextOf(*source));
        ensureCursorVisible();
    }
    // Files copied in a file manager come as a list of addresses without text of its own:
    // each local file is its path, one line each, as the file list holds them.
    static QString PlainTextOf(const QMimeData& source) {
        if (source.hasFormat(QStringLiteral("text/plain")) || !source.hasUrls()) {
            return source.text();
        }
        QStringList lines;
        for (const QUrl& url : source.urls()) {
            lines.append(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                           : url.toString());
        }
        return lines.join(u'\n');
    }

  private:
    std::function<void(const QEvent*)> leftUnhandled_;
};

// A scroll bar of the editor, hidden, that reports every change of its range, steps or
// place, so that the box's own bar can show the same.
class ReportingBar final : public QScrollBar {
  public:
    ReportingBar(Qt::Orientation orientation, std::function<void()> changed)
        : QScrollBar(orientation), changed_(std::move(changed)) {}

  protected:
    void sliderChange(SliderChange change) override {
        QScrollBar::sliderChange(change);
        changed_();
    }

  private:
    std::function<void()> changed_;
};

void InstallAccessibility();

}  // namespace

MemoBox::MemoBox(QWidget* parent)
    : QAbstractScrollArea(parent),
      editor_(new MemoEditor(this, [this](const QEvent* event) { passedUp_ = event; })) {
    InstallAccessibility();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    horizontalScrollBar()->setSingleStep(kHorizontalStep);

    // The editor covers the view only and shows no bars and no frame of its own: the box's
    // bars show and move its view.
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setVerticalScrollBar(new ReportingBar(Qt::Vertical, [this] { FollowEditor(); }));
    editor_->setHorizontalScrollBar(new ReportingBar(Qt::Horizontal, [this] { FollowEditor(); }));
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setTabChangesFocus(true);  // Tab moves on, as between the other controls
    editor_->hide();
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (!editing_ || following_) return;
            QScrollBar* edit = bar == verticalScrollBar() ? editor_->verticalScrollBar()
                                                          : editor_->horizontalScrollBar();
            edit->setValue(value);
        });
    }
    Measure();
}

void MemoBox::FollowEditor() {
    if (!editing_ || following_) return;
    following_ = true;
    for (const auto& [box, edit] :
         {std::pair{verticalScrollBar(), editor_->verticalScrollBar()},
          std::pair{horizontalScrollBar(), editor_->horizontalScrollBar()}}) {
        box->setRange(edit->minimum(), edit->maximum());
        box->setPageStep(edit->pageStep());
        box->setSingleStep(edit->singleStep());
        box->setValue(edit->value());
    }
    following_ = false;
}

// The editor's bars report to the box: the editor goes first, while the box is whole.
MemoBox::~MemoBox() {
    editing_ = false;
    delete editor_;
}

std::size_t MemoBox::LineCount() const {
    return editing_ ? EditorLineCount(*editor_) : lines_.size();
}

void MemoBox::ForEachLine(const std::function<void(std::u16string_view line)>& use) const {
    if (!editing_) {
        lines_.ForEach(use);
        return;
    }
    std::size_t left = EditorLineCount(*editor_);
    for (QTextBlock block = editor_->document()->begin(); left > 0; block = block.next(), --left) {
        const QString text = block.text();
        use(View(text));
    }
}

void MemoBox::EndUpdate() {
    if (depth_ == 0) return;
    if (--depth_ == 0) ShowNow();
}

void MemoBox::Clear() {
    LeaveEditor(/*keepLines=*/false);
    lines_.Release();
    ++generation_;
    ForgetWidths();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (depth_ == 0) ShowNow();
}

void MemoBox::Add(QStringView line) {
    LeaveEditor(/*keepLines=*/true);
    AddSplit(
        {reinterpret_cast<const char16_t*>(line.utf16()), static_cast<std::size_t>(line.size())});
    if (depth_ == 0) ShowNow();
}

void MemoBox::Add(ui::LineList&& lines) {
    if (lines.empty()) return;
    LeaveEditor(/*keepLines=*/true);
    bool breaks = false;
    lines.ForEach([&breaks](std::u16string_view line) {
        breaks = breaks || std::any_of(line.begin(), line.end(), IsBreak);
    });
    if (breaks) {
        lines.ForEach([this](std::u16string_view line) { AddSplit(line); });
    } else {
        lines_.Append(std::move(lines));
        ++generation_;
    }
    if (depth_ == 0) ShowNow();
}

void MemoBox::SetText(QStringView text) {
    BeginUpdate();
    Clear();
    if (!text.isEmpty()) {
        // A break at the very end starts no further line.
        qsizetype end = text.size();
        if (IsBreak(text[end - 1].unicode())) {
            --end;
            if (end > 0 && text[end] == u'\n' && text[end - 1] == u'\r') --end;
        }
        AddSplit({reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(end)});
    }
    EndUpdate();
}

void MemoBox::AddSplit(std::u16string_view text) {
    ++generation_;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) continue;
        lines_.Add(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines_.Add(text.substr(start));
}

void MemoBox::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    editor_->setReadOnly(readOnly);
}

void MemoBox::MoveCaretToStart() {
    if (editing_) {
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(0);
        editor_->setTextCursor(cursor);
        return;
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void MemoBox::Edit() {
    if (editing_) return;
    // Joined by line breaks, and one more behind an empty last line, so that the editor
    // counts the same lines.
    QString text;
    text.reserve(static_cast<qsizetype>(lines_.characters()) +
                 static_cast<qsizetype>(lines_.size()) + 1);
    bool first = true;
    lines_.ForEach([&text, &first](std::u16string_view line) {
        if (!std::exchange(first, false)) text += u'\n';
        text += QStringView(line.data(), static_cast<qsizetype>(line.size()));
    });
    if (!lines_.empty() && lines_[lines_.size() - 1].empty()) text += u'\n';
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    const bool hadFocus = hasFocus();

    editing_ = true;
    lines_.Release();
    editor_->setReadOnly(readOnly_);
    editor_->setGeometry(viewport()->geometry());
    editor_->setPlainText(text);  // no undo steps, not modified, caret at the start
    text = QString();
    editor_->show();
    editor_->raise();
    setFocusProxy(editor_);
    editor_->verticalScrollBar()->setValue(top);
    // The editor learns how wide its lines are only as it lays them out: the lines in sight
    // first, so that it can scroll sideways to where the box was.
    const QAbstractTextDocumentLayout* layout = editor_->document()->documentLayout();
    QTextBlock block = editor_->document()->findBlockByNumber(top);
    for (int i = 0; block.isValid() && i <= editor_->verticalScrollBar()->pageStep(); ++i) {
        (void)layout->blockBoundingRect(block);
        block = block.next();
    }
    editor_->horizontalScrollBar()->setValue(left);
    FollowEditor();
    if (hadFocus) editor_->setFocus(Qt::OtherFocusReason);
}

void MemoBox::LeaveEditor(bool keepLines) {
    if (!editing_) return;
    takingBack_ = true;
    const int top = editor_->verticalScrollBar()->value();
    const int left = editor_->horizontalScrollBar()->value();
    if (keepLines) {
        ForEachLine([this](std::u16string_view line) { lines_.Add(line); });
    }
    editing_ = false;
    ++generation_;
    const bool hadFocus = editor_->hasFocus();
    setFocusProxy(nullptr);
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    editor_->hide();
    editor_->clear();
    ForgetWidths();
    ShowNow();
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    takingBack_ = false;
}

// Lays out one line as the editor lays out a block of its text.
void MemoBox::LayOut(QTextLayout& layout, std::u16string_view line) const {
    layout.setText(QStringView(line.data(), static_cast<qsizetype>(line.size())).toString());
    layout.setFont(font());
    layout.setTextOption(editor_->document()->defaultTextOption());
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
        textLine.setLeadingIncluded(true);
        textLine.setLineWidth(kUnwrapped);
        textLine.setPosition(QPointF(margin_, 0));
    }
    layout.endLayout();
}

void MemoBox::Measure() {
    margin_ = editor_->document()->documentMargin();
    QTextLayout layout;
    LayOut(layout, u"X");
    const QTextLine line = layout.lineAt(0);
    qreal height = line.height();
    if (line.leading() < 0) height += std::ceil(line.leading());
    lineHeight_ = std::max<qreal>(height, 1);
    ForgetWidths();
}

void MemoBox::ForgetWidths() {
    measuredLines_ = 0;
    longestMeasured_ = 0;
    widest_ = 0;
}

void MemoBox::ShowNow() {
    const std::size_t count = lines_.size();
    // As the editor counts: the lines that fit from the bottom up.
    const qreal room = viewport()->height() - margin_ - 1;
    const auto fit =
        std::min(count, room > 0 ? static_cast<std::size_t>(room / lineHeight_) : std::size_t{0});
    verticalScrollBar()->setRange(0, static_cast<int>(count - fit));
    verticalScrollBar()->setPageStep(static_cast<int>(fit));

    // Measuring a line costs about as much as finding its file; only a line longer than
    // all before it can be wider than them by much, and each line drawn is measured anyway.
    for (; measuredLines_ < count; ++measuredLines_) {
        const std::u16string_view line = lines_[measuredLines_];
        if (line.size() <= longestMeasured_) continue;
        longestMeasured_ = line.size();
        QTextLayout layout;
        LayOut(layout, line);
        widest_ = std::max(widest_, layout.lineAt(0).naturalTextWidth() + 2 * margin_);
    }
    horizontalScrollBar()->setRange(0,
                                    std::max(0, static_cast<int>(widest_) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

void MemoBox::paintEvent(QPaintEvent*) {
    if (editing_) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    // The first line keeps the margin above it; a line scrolled to the top has none.
    qreal y = first == 0 ? margin_ : 0;
    const qreal x = -horizontalScrollBar()->value();
    const qreal widestBefore = widest_;
    for (std::size_t i = first; i < lines_.size() && y < viewport()->height(); ++i) {
        QTextLayout layout;
        LayOut(layout, lines_[i]);
        widest_ = std::max(widest_, layout.lineAt(0).naturalTextWidth() + 2 * margin_);
        layout.draw(&painter, QPointF(x, y));
        y += lineHeight_;
    }
    if (widest_ > widestBefore) {
        horizontalScrollBar()->setRange(
            0, std::max(0, static_cast<int>(widest_) - viewport()->width()));
    }
}

// The view has a new size; the editor covers it.
void MemoBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    editor_->setGeometry(viewport()->geometry());
    if (!editing_) ShowNow();
}

void MemoBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Measure();
        if (!editing_) ShowNow();
    }
}

// Whoever comes to the box, by Tab or by clicking, comes to edit it.
void MemoBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (!editing_ && !readOnly_ && !takingBack_) Edit();
}

// A key the editor left unhandled (Shift alone, say, or Tab at the end of the chain) comes
// up to the box next; the box must not send it back, or the two would hand it to and fro
// without end. It goes on to the window, as from any text box.
bool MemoBox::event(QEvent* event) {
    const bool fromEditor = event == passedUp_;
    passedUp_ = nullptr;
    if (fromEditor) {
        event->ignore();
        return false;
    }
    return QAbstractScrollArea::event(event);
}

// Hands an event meant for the lines to the editor, after moving the lines there; false
// when the box is read-only and keeps them. Qt has delivered the event to the box, which
// only draws the lines; the editor that takes them over in this moment must get it as if it
// had gone there first (the key typed, the click placing the caret), so a copy is sent to
// it. The copy has made the whole way, the editor and whatever it passed the copy on to, so
// the event itself ends here: accepted, it doesn't go on to the window a second time.
bool MemoBox::EditFor(QEvent* event, QObject* receiver) {
    if (!editing_ && readOnly_) return false;
    Edit();
    if (!editor_->hasFocus()) editor_->setFocus(Qt::OtherFocusReason);
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(receiver, copy.get());
    event->accept();
    return true;
}

// A modifier pressed alone is nothing a text box takes, and moving the lines then would move
// the focus too, which ends the menu bar's Alt key: it goes on to the window, as from a text box.
void MemoBox::keyPressEvent(QKeyEvent* event) {
    if (!editing_ && IsModifierAlone(event->key())) {
        event->ignore();
        return;
    }
    if (!EditFor(event, editor_)) QAbstractScrollArea::keyPressEvent(event);
}

void MemoBox::mousePressEvent(QMouseEvent* event) {
    if (!EditFor(event, editor_->viewport())) QAbstractScrollArea::mousePressEvent(event);
}

// A press that moved the lines into the editor went there; so do its moves and its release.
void MemoBox::mouseMoveEvent(QMouseEvent* event) {
    if (editing_) {
        (void)EditFor(event, editor_->viewport());
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MemoBox::mouseReleaseEvent(QMouseEvent* event) {
    if (editing_) {
        (void)EditFor(event, editor_->viewport());
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!EditFor(event, editor_->viewport())) QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void MemoBox::contextMenuEvent(QContextMenuEvent* event) {
    if (!EditFor(event, editor_->viewport())) QAbstractScrollArea::contextMenuEvent(event);
}

MemoLineReader::MemoLineReader(const MemoBox& memo)
    : memo_(memo),
      nextBlock_(memo.Editing() ? memo.Editor().document()->begin() : QTextBlock()),
      total_(memo.LineCount()),
      characters_(memo.Editing()
                      ? static_cast<std::size_t>(memo.Editor().document()->characterCount())
                      : memo.BufferLines().characters()) {}

bool MemoLineReader::ReadSome(ui::LineBlock& out, std::size_t most) {
    // Room for the whole list at the first slice, so that no later slice copies it.
    if (read_ == 0) out.Reserve(total_, characters_);
    for (; read_ < total_ && most > 0; ++read_, --most) {
        if (memo_.Editing()) {
            const QString text = nextBlock_.text();
            out.Add(View(text));
            nextBlock_ = nextBlock_.next();
        } else {
            out.Add(memo_.BufferLines()[read_]);
        }
    }
    return read_ == total_;
}

const std::vector<std::size_t>& MemoBox::LineStarts() const {
    if (lineStartsGeneration_ != generation_) {
        lineStarts_.clear();
        lineStarts_.reserve(lines_.size());
        std::size_t start = 0;
        lines_.ForEach([this, &start](std::u16string_view line) {
            lineStarts_.push_back(start);
            start += line.size() + 1;
        });
        lineStartsGeneration_ = generation_;
    }
    return lineStarts_;
}

int MemoBox::LineTop(std::size_t line) const {
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    const qreal top = first == 0 ? margin_ : 0;
    return static_cast<int>(top +
                            (static_cast<qreal>(line) - static_cast<qreal>(first)) * lineHeight_);
}

QRect MemoBox::CharacterRectInView(std::size_t line, std::size_t column) const {
    QTextLayout layout;
    LayOut(layout, lines_[line]);
    const QTextLine textLine = layout.lineAt(0);
    const qreal x = textLine.cursorToX(static_cast<int>(column));
    const qreal next = textLine.cursorToX(static_cast<int>(column) + 1);
    return {static_cast<int>(x) - horizontalScrollBar()->value(), LineTop(line),
            std::max(1, static_cast<int>(next - x)), static_cast<int>(lineHeight_)};
}

std::optional<std::pair<std::size_t, std::size_t>> MemoBox::CharacterAtInView(QPoint at) const {
    if (!viewport()->rect().contains(at) || lines_.empty()) return std::nullopt;
    const auto first = static_cast<qreal>(verticalScrollBar()->value());
    const qreal top = first == 0 ? margin_ : 0;
    const qreal index = std::floor(first + (at.y() - top) / lineHeight_);
    if (index < 0 || index >= static_cast<qreal>(lines_.size())) return std::nullopt;
    const auto line = static_cast<std::size_t>(index);
    QTextLayout layout;
    LayOut(layout, lines_[line]);
    const int column = layout.lineAt(0).xToCursor(at.x() + horizontalScrollBar()->value());
    return std::pair{line, static_cast<std::size_t>(std::max(column, 0))};
}

namespace {

// What a screen reader sees of a box: a text, named by the window ("Dateiliste"), whose
// lines it can read whether they are in the buffer or in the editor. While the editor holds
// them, the editor is the box's one part, and the text is read from it. Offsets count UTF-16
// code units, and the lines are joined by line feeds, as in the editor's text.
class MemoBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit MemoBoxAccessible(MemoBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Box().IsReadOnly();
        state.readOnly = Box().IsReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The scroll bars and the view are the box's own business; the editor, while it holds
    // the lines, is the part a reader moves into.
    int childCount() const override { return Box().Editing() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index != 0 || !Box().Editing()) return nullptr;
        return QAccessible::queryAccessibleInterface(&Box().Editor());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return Box().Editing() && child != nullptr && child->object() == &Box().Editor() ? 0 : -1;
    }
    QAccessibleInterface* focusChild() const override {
        return Box().Editing() && Box().Editor().hasFocus() ? child(0) : nullptr;
    }

    // The text.
    int characterCount() const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->characterCount();
        const std::size_t lines = Box().BufferLines().size();
        return Clamp(Box().BufferLines().characters() + (lines > 0 ? lines - 1 : 0));
    }
    QString text(int startOffset, int endOffset) const override {
        if (QAccessibleTextInterface* editor = Editor()) {
            return editor->text(startOffset, endOffset);
        }
        const int count = characterCount();
        const auto start = static_cast<std::size_t>(std::clamp(startOffset, 0, count));
        const auto end = static_cast<std::size_t>(std::clamp(endOffset, 0, count));
        QString text;
        if (start >= end) return text;
        const std::vector<std::size_t>& starts = Box().LineStarts();
        auto i = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), start) -
                                          starts.begin() - 1);
        for (; i < starts.size() && starts[i] < end; ++i) {
            const std::u16string_view line = Box().BufferLines()[i];
            const std::size_t from = std::max(start, starts[i]) - starts[i];
            const std::size_t to = std::min(end, starts[i] + line.size()) - starts[i];
            if (from < to) {
                text += QStringView(line.data() + from, static_cast<qsizetype>(to - from));
            }
            const std::size_t lineBreak = starts[i] + line.size();
            if (i + 1 < starts.size() && lineBreak >= start && lineBreak < end) text += u'\n';
        }
        return text;
    }
    // A line is its characters, without the line break behind it, as the editor reports it.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        if (QAccessibleTextInterface* editor = Editor()) {
            return editor->textAtOffset(offset, boundary, startOffset, endOffset);
        }
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        }
        return LineAround(offset, 0, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        if (QAccessibleTextInterface* editor = Editor()) {
            return editor->textBeforeOffset(offset, boundary, startOffset, endOffset);
        }
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset,
                                                              endOffset);
        }
        return LineAround(offset, -1, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        if (QAccessibleTextInterface* editor = Editor()) {
            return editor->textAfterOffset(offset, boundary, startOffset, endOffset);
        }
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset,
                                                             endOffset);
        }
        return LineAround(offset, 1, startOffset, endOffset);
    }

    // Caret and selection: the buffer shows neither; the caret is at the start.
    int cursorPosition() const override {
        QAccessibleTextInterface* editor = Editor();
        return editor != nullptr ? editor->cursorPosition() : 0;
    }
    void setCursorPosition(int position) override {
        if (QAccessibleTextInterface* editor = Editor()) editor->setCursorPosition(position);
    }
    int selectionCount() const override {
        QAccessibleTextInterface* editor = Editor();
        return editor != nullptr ? editor->selectionCount() : 0;
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
        if (QAccessibleTextInterface* editor = Editor()) {
            editor->selection(selectionIndex, startOffset, endOffset);
        }
    }
    void addSelection(int startOffset, int endOffset) override {
        if (QAccessibleTextInterface* editor = Editor())
            editor->addSelection(startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (QAccessibleTextInterface* editor = Editor()) editor->removeSelection(selectionIndex);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (QAccessibleTextInterface* editor = Editor()) {
            editor->setSelection(selectionIndex, startOffset, endOffset);
        }
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        if (QAccessibleTextInterface* editor = Editor()) {
            return editor->attributes(offset, startOffset, endOffset);
        }
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Where a character is drawn, on the screen, and which character is drawn at a point.
    QRect characterRect(int offset) const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->characterRect(offset);
        const auto [line, column] = Position(offset);
        if (line >= Box().BufferLines().size()) return {};
        const QRect inView = Box().CharacterRectInView(line, column);
        return QRect(Box().viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->offsetAtPoint(point);
        const auto at = Box().CharacterAtInView(Box().viewport()->mapFromGlobal(point));
        if (!at) return -1;
        return Clamp(Box().LineStarts()[at->first] + at->second);
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        if (QAccessibleTextInterface* editor = Editor()) {
            editor->scrollToSubstring(startIndex, endIndex);
            return;
        }
        (void)endIndex;
        const auto line = static_cast<int>(Position(startIndex).first);
        QScrollBar* bar = Box().verticalScrollBar();
        if (line < bar->value() || line >= bar->value() + bar->pageStep()) bar->setValue(line);
    }

  private:
    MemoBox& Box() const { return *static_cast<MemoBox*>(widget()); }
    QAccessibleTextInterface* Editor() const {
        if (!Box().Editing()) return nullptr;
        QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(&Box().Editor());
        return editor != nullptr ? editor->textInterface() : nullptr;
    }
    static int Clamp(std::size_t value) {
        return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
    }
    // The line that holds `offset` (its line feed included) and the column in it.
    std::pair<std::size_t, std::size_t> Position(int offset) const {
        const std::vector<std::size_t>& starts = Box().LineStarts();
        if (starts.empty()) return {0, 0};
        const auto at = static_cast<std::size_t>(std::max(offset, 0));
        const auto line = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
        return {line, at - starts[line]};
    }
    // The line at `offset`, or the one before or after it (`step` -1 or 1).
    QString LineAround(int offset, int step, int* startOffset, int* endOffset) const {
        *startOffset = *endOffset = -1;
        const std::size_t lines = Box().BufferLines().size();
        if (lines == 0 || offset < 0 || offset > characterCount()) return {};
        const auto line = static_cast<std::ptrdiff_t>(Position(offset).first) + step;
        if (line < 0 || line >= static_cast<std::ptrdiff_t>(lines)) return {};
        const auto index = static_cast<std::size_t>(line);
        const std::size_t start = Box().LineStarts()[index];
        const std::size_t end = start + Box().BufferLines()[index].size();
        *startOffset = Clamp(start);
        *endOffset = Clamp(end);
        return text(*startOffset, *endOffset);
    }
};

QAccessibleInterface* MemoBoxAccessibility(const QString& className, QObject* object) {
    if (className != QLatin1String(MemoBox::staticMetaObject.className())) return nullptr;
    auto* box = qobject_cast<MemoBox*>(object);
    return box != nullptr ? new MemoBoxAccessible(box) : nullptr;
}

// Screen readers ask Qt for a box's interface through this factory; the first box installs
// it, once for the program.
void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&MemoBoxAccessibility);
        return true;
    }();
    (void)installed;
}

}  // namespace

}  // namespace solvane::qt
