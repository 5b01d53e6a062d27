// The two lists of the main window are plain text boxes whose lines are the items. These
// helpers read and write them as lists of lines without touching the box once per line, so
// that lists of many thousand paths fill and read quickly.
#pragma once

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ui/shared/Work.h"

class QPlainTextEdit;

namespace solvane::ui {

// The lines of `memo`, as a list of lines counts them: an empty box has none, and a line
// break at the very end starts no further line. Each is handed to `use` as UTF-16 text,
// one after the other, straight from the document: no second copy of the whole list is
// made. A line is valid during its call.
void ForEachLineU16(const QPlainTextEdit& memo,
                    const std::function<void(std::u16string_view line)>& use);
// How many lines ForEachLineU16 hands over, without copying any of them.
[[nodiscard]] std::size_t CountLines(const QPlainTextEdit& memo);

// Copies the lines of `memo` (as ForEachLineU16 hands them over) a slice at a time, so that a
// list of many thousand lines is read without holding up the event loop for long. The box
// must not change until every line is read.
class MemoLineReader {
  public:
    explicit MemoLineReader(const QPlainTextEdit& memo);
    [[nodiscard]] std::size_t Total() const { return total_; }
    // Adds up to `most` further lines to `out`; true once every line is there.
    bool ReadSome(LineBlock& out, std::size_t most);

  private:
    QTextBlock next_;
    std::size_t total_;
    std::size_t left_;
    std::size_t characters_;
};

// Clears and adds lines. Updates nest; while one is open the changes are collected and go
// into the box in large pieces, the rest when the last update ends, so that a list of many
// thousand lines is never held twice (collected and in the box) and the box is not touched
// once per line. Nothing repaints the box while the program is busy filling it, so it shows
// the whole list at once. Outside an update each change goes to the box at once.
class MemoWriter {
  public:
    explicit MemoWriter(QPlainTextEdit& memo) : memo_(memo) {}

    void BeginUpdate() { ++depth_; }
    void EndUpdate();
    void Clear();
    void Add(QStringView line);

    // Collected characters that go into the box while an update is still open.
    static constexpr qsizetype kPieceChars = 64 * 1024;

  private:
    void Flush();

    QPlainTextEdit& memo_;
    int depth_ = 0;
    bool cleared_ = false;
    // Within an update: a piece went into the box already, so the next piece continues it
    // on a new line; and that first piece replaced the box's text, so the later ones must
    // not become steps the user could undo one by one.
    bool continuing_ = false;
    bool replaced_ = false;
    // The collected lines already joined by line breaks: one buffer, handed to the box as
    // it stands and released right after. `hasPending_` tells one empty line from none.
    QString pending_;
    bool hasPending_ = false;
};

}  // namespace solvane::ui
