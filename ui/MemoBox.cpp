#include "ui/MemoBox.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace solvane::ui {

namespace {

// Characters that end a line in the editor's text: a carriage return and a line feed
// together end one line.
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

// Wide enough that no line of the box wraps.
constexpr qreal kUnwrapped = 1e7;
// The editor's step for the arrows of its horizontal scroll bar.
constexpr int kHorizontalStep = 20;

}  // namespace

MemoBox::MemoBox(QWidget* parent) : QAbstractScrollArea(parent), editor_(new QPlainTextEdit(this)) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    horizontalScrollBar()->setSingleStep(kHorizontalStep);

    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setTabChangesFocus(true);  // Tab moves on, as between the other controls
    editor_->hide();
    Measure();
}

MemoBox::~MemoBox() = default;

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

void MemoBox::Add(LineList&& lines) {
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
    editor_->setGeometry(rect());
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

void MemoBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    editor_->setGeometry(rect());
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

// Hands an event meant for the lines to the editor, after moving the lines there; false
// when the box is read-only and keeps them.
bool MemoBox::EditFor(QEvent* event, QObject* receiver) {
    if (!editing_ && readOnly_) return false;
    Edit();
    if (!editor_->hasFocus()) editor_->setFocus(Qt::OtherFocusReason);
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(receiver, copy.get());
    event->setAccepted(copy->isAccepted());
    return true;
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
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
      nextBlock_(memo.editing_ ? memo.editor_->document()->begin() : QTextBlock()),
      total_(memo.LineCount()),
      characters_(memo.editing_
                      ? static_cast<std::size_t>(memo.editor_->document()->characterCount())
                      : memo.lines_.characters()) {}

bool MemoLineReader::ReadSome(LineBlock& out, std::size_t most) {
    // Room for the whole list at the first slice, so that no later slice copies it.
    if (read_ == 0) out.Reserve(total_, characters_);
    for (; read_ < total_ && most > 0; ++read_, --most) {
        if (memo_.editing_) {
            const QString text = nextBlock_.text();
            out.Add(View(text));
            nextBlock_ = nextBlock_.next();
        } else {
            out.Add(memo_.lines_[read_]);
        }
    }
    return read_ == total_;
}

}  // namespace solvane::ui
