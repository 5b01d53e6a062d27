#include "ui/MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace solvane::ui {

QStringList ReadLines(const QPlainTextEdit& memo) {
    QStringList lines;
    const QTextDocument* doc = memo.document();
    lines.reserve(doc->blockCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

std::vector<std::u16string> ReadLinesU16(const QPlainTextEdit& memo) {
    const QStringList lines = ReadLines(memo);
    std::vector<std::u16string> result;
    result.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) {
        result.push_back(line.toStdU16String());
    }
    return result;
}

void MemoWriter::EndUpdate() {
    if (depth_ == 0) {
        return;
    }
    if (--depth_ == 0) {
        Flush();
    }
}

void MemoWriter::Clear() {
    pending_.clear();
    cleared_ = true;
    if (depth_ == 0) {
        Flush();
    }
}

void MemoWriter::Add(const QString& line) {
    pending_.append(line);
    if (depth_ == 0) {
        Flush();
    }
}

void MemoWriter::Flush() {
    const bool cleared = cleared_;
    const QStringList lines = std::move(pending_);
    pending_.clear();
    cleared_ = false;
    if (!cleared && lines.isEmpty()) {
        return;
    }
    if (cleared || memo_.document()->isEmpty()) {
        memo_.setPlainText(lines.join(u'\n'));
        return;
    }
    // Appends behind the last line; a box whose text ends in a line break already has
    // the break that the new lines need.
    QTextCursor cursor(memo_.document());
    cursor.movePosition(QTextCursor::End);
    const bool endsInBreak = memo_.document()->lastBlock().text().isEmpty();
    cursor.insertText((endsInBreak ? QString() : QStringLiteral("\n")) + lines.join(u'\n'));
}

void MemoLineTarget::Add(std::u16string_view line) {
    writer_.Add(QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size())));
}

}  // namespace solvane::ui
