// The two lists of the main window: multi-line Unicode text boxes whose lines are the items.
//
// A list of a hundred thousand paths must fill about as fast as the paths are found, and a
// text document spends microseconds on every line it takes in. So the box keeps its lines in
// a plain buffer and draws only the lines in sight, exactly as the text editor would draw
// them. The moment somebody goes to edit (the box gets the focus, a key or a mouse button),
// the lines move into a text editor that covers the box's view, and from then on it is an
// ordinary editable text: the user may change, delete or add lines, and whoever reads the
// lines takes them as they stand. The next change the program makes takes them back into
// the buffer. The box's scroll bars are the only ones: while the editor holds the lines they
// follow its view and move it, so that bars, wheel, keys and caret agree in either form.
// Screen readers see the box as a named text whose lines they can read in either form.
#pragma once

#include <QAbstractScrollArea>
#include <QStringView>
#include <QTextBlock>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/shared/Work.h"

class QPlainTextEdit;
class QTextLayout;

namespace solvane::qt {

class MemoBox : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit MemoBox(QWidget* parent = nullptr);
    ~MemoBox() override;

    // The lines, as a list of lines counts them: an empty box has none, and a line break at
    // the very end of the editor's text starts no further line.
    [[nodiscard]] std::size_t LineCount() const;
    // Hands each line to `use`, one after the other, without copying the whole list. A line
    // is valid during its call.
    void ForEachLine(const std::function<void(std::u16string_view line)>& use) const;

    // Clears and adds lines. Updates nest; while one is open the box is not redrawn, and
    // ending the last one shows the lines at once. A line break inside an added line (line
    // feed, carriage return, both together, paragraph separator) starts a new line, as it
    // does in a text box.
    void BeginUpdate() { ++depth_; }
    void EndUpdate();
    void Clear();
    void Add(QStringView line);
    // Adds every line of `lines`; lines without line breaks are taken over as they are.
    void Add(ui::LineList&& lines);
    // Replaces the lines by those of `text`, as when it is pasted over the whole box.
    void SetText(QStringView text);
    // Shows the lines added so far, also while an update is still open.
    void ShowNow();

    // A read-only box can be scrolled and read, but nobody types into it.
    void SetReadOnly(bool readOnly);
    [[nodiscard]] bool IsReadOnly() const { return readOnly_; }
    // Caret and view to the very start of the text.
    void MoveCaretToStart();

    // Moves the lines into the editor (nothing happens if they are there already); the
    // editor then covers the box and takes its focus.
    void Edit();
    [[nodiscard]] bool Editing() const { return editing_; }
    [[nodiscard]] QPlainTextEdit& Editor() const { return *editor_; }

    // For those who read the lines while the buffer holds them (MemoLineReader, the screen
    // reader's view of the box); while the editor holds them, they read the editor instead.
    // The lines in the buffer (none while editing).
    [[nodiscard]] const ui::LineList& BufferLines() const { return lines_; }
    // The offset of each buffered line's first character in the text the lines make, joined
    // by line breaks; built when asked, and again after the lines change.
    [[nodiscard]] const std::vector<std::size_t>& LineStarts() const;
    // Where the buffer draws character `column` of line `line` in the view, one character wide.
    [[nodiscard]] QRect CharacterRectInView(std::size_t line, std::size_t column) const;
    // The line and column of the character the buffer draws at `at` in the view; nullopt
    // beside the lines.
    [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> CharacterAtInView(
        QPoint at) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Clears and hides the editor; with `keepLines` its lines go back into the buffer.
    void LeaveEditor(bool keepLines);
    void AddSplit(std::u16string_view text);
    void ForgetWidths();
    void Measure();
    void LayOut(QTextLayout& layout, std::u16string_view line) const;
    bool EditFor(QEvent* event, QObject* receiver);
    // The box's scroll bars take the range, steps and place of the editor's.
    void FollowEditor();
    // The top of buffered line `line` in the view.
    [[nodiscard]] int LineTop(std::size_t line) const;

    QPlainTextEdit* editor_;
    // An event the editor has just left unhandled (the editor says so as it returns). Qt
    // hands it on to the editor's parent, this box, next; the box lets it go on to the
    // window instead of sending it back.
    const QEvent* passedUp_ = nullptr;
    bool following_ = false;
    std::uint64_t generation_ = 0;  // counts the changes of `lines_`
    mutable std::vector<std::size_t> lineStarts_;
    mutable std::uint64_t lineStartsGeneration_ = ~std::uint64_t{0};
    ui::LineList lines_;  // the lines while the editor doesn't hold them
    bool editing_ = false;
    bool readOnly_ = false;
    bool takingBack_ = false;
    int depth_ = 0;

    // Measures of the editor's text, which the box draws alike.
    qreal margin_ = 0;
    qreal lineHeight_ = 1;
    // The widest line known: lines are measured only when longer than every line before,
    // and each line drawn; the horizontal scroll range follows.
    qreal widest_ = 0;
    std::size_t measuredLines_ = 0;
    std::size_t longestMeasured_ = 0;
};

// Copies the lines of a box (as ForEachLine hands them over) a slice at a time, so that a
// list of many thousand lines is read without holding up the event loop for long. The box
// must not change until every line is read.
class MemoLineReader {
  public:
    explicit MemoLineReader(const MemoBox& memo);
    [[nodiscard]] std::size_t Total() const { return total_; }
    // Adds up to `most` further lines to `out`; true once every line is there.
    bool ReadSome(ui::LineBlock& out, std::size_t most);

  private:
    const MemoBox& memo_;
    QTextBlock nextBlock_;  // while the editor holds the lines
    std::size_t total_;
    std::size_t read_ = 0;
    std::size_t characters_;
};

}  // namespace solvane::qt
