// Reading and writing the lists of the window.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextDocument>

#include "ui/MemoLines.h"

namespace solvane::ui {
namespace {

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
        std::vector<std::u16string> wide;
        for (const QString& line : c.lines) wide.push_back(line.toStdU16String());
        EXPECT_EQ(ReadLinesU16(memo), wide) << c.text.toStdString();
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
    MemoLineTarget target(writer);
    target.BeginUpdate();
    target.Clear();
    for (int i = 0; i < 5000; ++i) {
        target.Add(u"/mail/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    }
    EXPECT_EQ(changes, 0);
    target.EndUpdate();
    EXPECT_LE(changes, 2);
    EXPECT_EQ(ReadLines(memo).size(), 5000);
}

// Lone surrogates stand for the bytes of names that are not UTF-8; they must come back.
TEST(MemoLines, LinesComeBackUnchanged) {
    const std::vector<std::u16string> lines = {u"/mail/caf\xDCE9.eml", u"/mail/Ελληνικά.eml",
                                               u"/mail/\U0001F600.eml", u"",
                                               u"/mail/tab\there.eml"};
    QPlainTextEdit memo;
    MemoWriter writer(memo);
    MemoLineTarget target(writer);
    target.BeginUpdate();
    for (const auto& line : lines) {
        target.Add(line);
    }
    target.EndUpdate();
    EXPECT_EQ(ReadLinesU16(memo), lines);
}

}  // namespace
}  // namespace solvane::ui
