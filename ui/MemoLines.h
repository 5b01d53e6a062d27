// The two lists of the main window are plain text boxes whose lines are the items. These
// helpers read and write them as lists of lines without touching the box once per line, so
// that lists of many thousand paths fill and read quickly.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/MailFileCollection.h"

class QPlainTextEdit;

namespace solvane::ui {

// The lines of `memo` as a list of lines counts them: an empty box has none, and a line
// break at the very end starts no further line. Reads the document once.
[[nodiscard]] QStringList ReadLines(const QPlainTextEdit& memo);
// The same lines as UTF-16 text, handed to `use` one after the other straight from the
// document: no second copy of the whole list is made. A line is valid during its call.
void ForEachLineU16(const QPlainTextEdit& memo,
                    const std::function<void(std::u16string_view line)>& use);
// The same lines, collected into a vector.
[[nodiscard]] std::vector<std::u16string> ReadLinesU16(const QPlainTextEdit& memo);
// How many lines ReadLines would return, without copying any of them.
[[nodiscard]] std::size_t CountLines(const QPlainTextEdit& memo);

// Clears and adds lines. Updates nest; while one is open the changes are only collected,
// and ending the last one puts them into the box in one go. Outside an update each change
// goes to the box at once.
class MemoWriter {
  public:
    explicit MemoWriter(QPlainTextEdit& memo) : memo_(memo) {}

    void BeginUpdate() { ++depth_; }
    void EndUpdate();
    void Clear();
    void Add(QStringView line);

  private:
    void Flush();

    QPlainTextEdit& memo_;
    int depth_ = 0;
    bool cleared_ = false;
    // The collected lines already joined by line breaks: one buffer, handed to the box as
    // it stands and released right after. `hasPending_` tells one empty line from none.
    QString pending_;
    bool hasPending_ = false;
};

// The collection's view of a text box.
class MemoLineTarget final : public LineTarget {
  public:
    explicit MemoLineTarget(MemoWriter& writer) : writer_(writer) {}
    void BeginUpdate() override { writer_.BeginUpdate(); }
    void EndUpdate() override { writer_.EndUpdate(); }
    void Clear() override { writer_.Clear(); }
    void Add(std::u16string_view line) override;

  private:
    MemoWriter& writer_;
};

}  // namespace solvane::ui
