// Reading and writing the lists of the window.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextDocument>

#include "tests/ui/WindowFixture.h"
#include "ui/MemoLines.h"

namespace solvane::ui {
namespace {

using testing::ReadLines;

TEST(MemoLines, ReadCountsLinesLikeAListOfLines) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
    };
    QPlainTextEdit memo;
    for (const Case& c : cases) {
        memo.setPlainText(c.text);
        EXPECT_EQ(ReadLines(memo), c.lines) << c.text.toStdString();
        EXPECT_EQ(CountLines(memo), static_cast<std::size_t>(c.lines.size()))
            << c.text.toStdString();
    }
}

TEST(MemoLines, WriterCollectsUntilTheLastUpdateEnds) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("old"));
    MemoWriter writer(memo);
    writer.BeginUpdate();
    writer.BeginUpdate();
    writer.Clear();
    writer.Add(QStringLiteral("a"));
    writer.EndUpdate();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("old"));
    writer.Add(QStringLiteral("b"));
    writer.EndUpdate();
    EXPECT_EQ(ReadLines(memo), (QStringList{"a", "b"}));
    writer.EndUpdate();  // one too many changes nothing
    EXPECT_EQ(ReadLines(memo), (QStringList{"a", "b"}));
}

TEST(MemoLines, AddWithoutClearAppendsBehindTheLastLine) {
    struct Case {
        QString before;
        QStringList added;
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"", {"x"}, {"x"}},
        {"a", {"x", "y"}, {"a", "x", "y"}},
        {"a\n", {"x"}, {"a", "x"}},
        {"a\nb", {}, {"a", "b"}},
        {"a", {"", "x"}, {"a", "", "x"}},
        {"a\n", {"", "x"}, {"a", "", "x"}},
    };
    QPlainTextEdit memo;
    for (const Case& c : cases) {
        memo.setPlainText(c.before);
        MemoWriter writer(memo);
        writer.BeginUpdate();
        for (const QString& line : c.added) {
            writer.Add(line);
        }
        writer.EndUpdate();
        EXPECT_EQ(ReadLines(memo), c.after) << c.before.toStdString();
    }
}

// Many lines reach the box in one change, not one change per line.
TEST(MemoLines, ManyLinesReachTheDocumentInOneGo) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("old"));
    int changes = 0;
    QObject::connect(memo.document(), &QTextDocument::contentsChange,
                     [&changes](int, int, int) { ++changes; });
    MemoWriter writer(memo);
    writer.BeginUpdate();
    writer.Clear();
    for (int i = 0; i < 5000; ++i) {
        writer.Add(
            QStringView(u"/mail/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26))));
    }
    EXPECT_EQ(changes, 0);
    writer.EndUpdate();
    EXPECT_LE(changes, 2);
    EXPECT_EQ(ReadLines(memo).size(), 5000);
}

// A long update goes into the box in pieces; what the box holds at the end must be what
// one setPlainText of all lines gives, also when a piece ends right before an empty line,
// and it leaves no undo steps and no modified flag behind a cleared box.
TEST(MemoLines, LongUpdatesGoInPiecesAndReadBackAsOne) {
    const QString piece(MemoWriter::kPieceChars, u'p');
    const QString almost(MemoWriter::kPieceChars - 1, u'a');  // with its break a full piece
    QStringList many;
    for (int i = 0; i < 40000; ++i) {
        many.append(i % 9 == 0 ? QString() : QStringLiteral("/mail/%1.eml").arg(i));
    }
    struct Case {
        const char* name;
        QString before;
        bool clear;
        QStringList added;
    };
    const std::vector<Case> cases = {
        {"many lines into a cleared box", "old", true, many},
        {"many lines behind old ones", "old", false, many},
        {"an empty line after a full piece", "", true, {piece, "", "x"}},
        {"a piece that ends in an empty line", "", true, {almost, "", "x"}},
        {"two full pieces, then empty lines", "", true, {piece, piece, "", ""}},
        {"a full piece behind a box ending in a break", "a\n", false, {piece, "", "y"}},
    };
    int changes = 0;
    for (const Case& c : cases) {
        QPlainTextEdit memo;
        memo.setPlainText(c.before);
        QObject::connect(memo.document(), &QTextDocument::contentsChange,
                         [&changes](int, int, int) { ++changes; });
        changes = 0;
        MemoWriter writer(memo);
        writer.BeginUpdate();
        if (c.clear) {
            writer.Clear();
        }
        for (const QString& line : c.added) {
            writer.Add(line);
        }
        writer.EndUpdate();

        // Without pieces: the lines joined, behind the old text as Add appends them.
        QPlainTextEdit expected;
        expected.setPlainText(c.before);
        MemoWriter oneGo(expected);
        if (c.clear) {
            oneGo.Clear();
        }
        oneGo.Add(c.added.join(u'\n'));
        EXPECT_EQ(ReadLines(memo), ReadLines(expected)) << c.name;
        const qsizetype chars = c.added.join(u'\n').size();
        EXPECT_LE(changes, chars / MemoWriter::kPieceChars + 3) << c.name;
        if (c.clear) {
            EXPECT_FALSE(memo.document()->isUndoAvailable()) << c.name;
            EXPECT_FALSE(memo.document()->isModified()) << c.name;
        }
    }
}

// Lone surrogates stand for the bytes of names that are not UTF-8; they must come back.
TEST(MemoLines, LinesComeBackUnchanged) {
    const std::vector<std::u16string> lines = {u"/mail/caf\xDCE9.eml", u"/mail/Ελληνικά.eml",
                                               u"/mail/\U0001F600.eml", u"",
                                               u"/mail/tab\there.eml"};
    QPlainTextEdit memo;
    MemoWriter writer(memo);
    writer.BeginUpdate();
    for (const auto& line : lines) {
        writer.Add(QStringView(line));
    }
    writer.EndUpdate();
    std::vector<std::u16string> read;
    ForEachLineU16(memo, [&](std::u16string_view line) { read.emplace_back(line); });
    EXPECT_EQ(read, lines);
}

}  // namespace
}  // namespace solvane::ui
