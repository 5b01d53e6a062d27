#include "ui/MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace solvane::ui {

std::size_t CountLines(const QPlainTextEdit& memo) {
    const QTextDocument* doc = memo.document();
    const auto blocks = static_cast<std::size_t>(doc->blockCount());
    // A document always holds one block; an empty last one is no line.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

namespace {

// Calls `use` with the text of every line, one line's copy at a time.
template <typename Use>
void ForEachLine(const QPlainTextEdit& memo, Use&& use) {
    std::size_t left = CountLines(memo);
    for (QTextBlock block = memo.document()->begin(); left > 0; block = block.next(), --left) {
        use(block.text());
    }
}

}  // namespace

void ForEachLineU16(const QPlainTextEdit& memo,
                    const std::function<void(std::u16string_view line)>& use) {
    ForEachLine(memo, [&](const QString& text) {
        use(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                static_cast<std::size_t>(text.size())));
    });
}

MemoLineReader::MemoLineReader(const QPlainTextEdit& memo)
    : next_(memo.document()->begin()),
      total_(CountLines(memo)),
      left_(total_),
      characters_(static_cast<std::size_t>(memo.document()->characterCount())) {}

bool MemoLineReader::ReadSome(LineBlock& out, std::size_t most) {
    // Room for the whole list at the first slice, so that no later slice copies it.
    if (left_ == total_) out.Reserve(total_, characters_);
    for (; left_ > 0 && most > 0; next_ = next_.next(), --left_, --most) {
        const QString text = next_.text();
        out.Add(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size())));
    }
    return left_ == 0;
}

void MemoWriter::EndUpdate() {
    if (depth_ == 0) {
        return;
    }
    if (--depth_ == 0) {
        Flush();
        continuing_ = false;
        replaced_ = false;
    }
}

void MemoWriter::Clear() {
    pending_ = QString();
    hasPending_ = false;
    cleared_ = true;
    if (depth_ == 0) {
        Flush();
    }
}

void MemoWriter::Add(QStringView line) {
    if (hasPending_) {
        pending_ += u'\n';
    } else {
        // Room for a whole piece, its last line and the line break Flush may put in front:
        // the piece is never copied to grow.
        pending_.reserve(kPieceChars + line.size() + 1);
    }
    pending_ += line;
    hasPending_ = true;
    if (depth_ == 0 || pending_.size() >= kPieceChars) {
        Flush();
    }
}

void MemoWriter::Flush() {
    const bool cleared = std::exchange(cleared_, false);
    const bool hasLines = std::exchange(hasPending_, false);
    // Taken out of the member, so the buffer is freed when this returns and not kept
    // beside the document until the next change.
    QString text = std::exchange(pending_, QString());
    if (!cleared && !hasLines) {
        return;
    }
    QTextDocument* doc = memo_.document();
    const bool inUpdate = depth_ > 0;
    if (cleared || (!continuing_ && doc->isEmpty())) {
        memo_.setPlainText(text);
        continuing_ = inUpdate && hasLines;
        replaced_ = inUpdate;
        return;
    }
    // Appends behind the last line; a box whose text ends in a line break already has
    // the break that the new lines need. A piece of the same update always starts a line.
    if (continuing_ || !doc->lastBlock().text().isEmpty()) {
        text.prepend(u'\n');
    }
    // Behind a replaced text the box keeps what setPlainText leaves: no undo steps, and
    // not modified.
    const bool undo = doc->isUndoRedoEnabled();
    if (replaced_) {
        doc->setUndoRedoEnabled(false);
    }
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (replaced_) {
        doc->setUndoRedoEnabled(undo);
        doc->setModified(false);
    }
    continuing_ = inUpdate;
}

}  // namespace solvane::ui
