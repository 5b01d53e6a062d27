// The window's list boxes: lines kept in a buffer and drawn, moved into an editor when
// somebody edits, and read back as they stand.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <memory>

#include "tests/qt/WindowFixture.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/MemoBox.h"

namespace solvane::qt {
namespace {

using testing::ReadLines;

QString Show(const QString& text) {
    QString shown = text;
    shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    return shown;
}

// A box of the window's size and font, on screen and active, so that it can take the focus.
class MemoBoxTest : public ::testing::Test {
  protected:
    MemoBoxTest() {
        memo.setFont(UnicodeFont(12));
        memo.setGeometry(20, 20, 598, 74);
        memo.show();
        memo.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&memo));
    }

    // The whole text of the editor or, outside it, of the lines.
    void Type(const QString& text) {
        memo.Edit();
        memo.Editor().setPlainText(text);
    }

    MemoBox memo;
};

// The same text makes the same lines, whether the program sets it or somebody types it into
// the editor: an empty box has none, and a break at the very end starts no further line.
TEST_F(MemoBoxTest, TextMakesTheSameLinesSetOrTyped) {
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
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {QString::fromUtf16(u"a\u2029b"), {"a", "b"}},
        {QString::fromUtf16(u"a\u2028b"),
         {QString::fromUtf16(u"a\u2028b")}},  // a break within the line
    };
    for (const Case& c : cases) {
        memo.SetText(c.text);
        EXPECT_FALSE(memo.Editing());
        EXPECT_EQ(ReadLines(memo), c.lines) << "set: " << Show(c.text).toStdString();
        EXPECT_EQ(memo.LineCount(), static_cast<std::size_t>(c.lines.size()));
        Type(c.text);
        EXPECT_EQ(ReadLines(memo), c.lines) << "typed: " << Show(c.text).toStdString();
        EXPECT_EQ(memo.LineCount(), static_cast<std::size_t>(c.lines.size()));
    }
}

// Adding goes behind the last line, whether the lines are in the editor or not, and line by
// line or as a list handed over by the work; a line with breaks in it becomes several.
TEST_F(MemoBoxTest, AddAppendsBehindTheLastLine) {
    struct Case {
        QString before;
        bool typed;
        QStringList added;
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"", false, {"x"}, {"x"}},
        {"a", false, {"x", "y"}, {"a", "x", "y"}},
        {"a\n", true, {"x"}, {"a", "x"}},
        {"a\nb", true, {}, {"a", "b"}},
        {"a", true, {"", "x"}, {"a", "", "x"}},
        {"a\n", true, {"", "x"}, {"a", "", "x"}},
        {"a\n\n", true, {"x"}, {"a", "", "x"}},
        {"", false, {"x\ny", "z\r\n"}, {"x", "y", "z", ""}},
    };
    for (const bool asList : {false, true}) {
        for (const Case& c : cases) {
            if (c.typed) {
                Type(c.before);
            } else {
                memo.SetText(c.before);
            }
            memo.BeginUpdate();
            if (asList) {
                ui::LineList list;
                for (const QString& line : c.added) list.Add(line.toStdU16String());
                memo.Add(std::move(list));
            } else {
                for (const QString& line : c.added) memo.Add(line);
            }
            memo.EndUpdate();
            EXPECT_EQ(ReadLines(memo), c.after) << Show(c.before).toStdString() << asList;
            EXPECT_EQ(memo.Editing(), c.typed && c.added.isEmpty()) << asList;
        }
    }
}

// Lone surrogates stand for the bytes of names that are not UTF-8; they, and an empty last
// line, must survive the way into the editor and back.
TEST_F(MemoBoxTest, LinesComeBackUnchangedFromTheEditor) {
    const std::vector<std::vector<std::u16string>> lists = {
        {u"/mail/caf\xDCE9.eml", u"/mail/Ελληνικά.eml", u"/mail/\U0001F600.eml", u"",
         u"/mail/tab\there.eml"},
        {u"/mail/a.eml", u""},
        {u""},
        {},
    };
    for (const auto& lines : lists) {
        memo.Clear();
        for (const auto& line : lines) memo.Add(QStringView(line));
        memo.Edit();
        ASSERT_TRUE(memo.Editing());
        std::vector<std::u16string> read;
        memo.ForEachLine([&](std::u16string_view line) { read.emplace_back(line); });
        EXPECT_EQ(read, lines);
        memo.Add(u"/mail/added.eml");  // takes the lines back from the editor
        EXPECT_FALSE(memo.Editing());
        read.clear();
        memo.ForEachLine([&](std::u16string_view line) { read.emplace_back(line); });
        std::vector<std::u16string> expected = lines;
        expected.emplace_back(u"/mail/added.eml");
        EXPECT_EQ(read, expected);
    }
}

// The reader hands over every line in slices, from the buffer and from the editor alike.
TEST_F(MemoBoxTest, ReaderCopiesEveryLineInSlices) {
    QStringList many;
    for (int i = 0; i < 1000; ++i) {
        many.append(i % 9 == 0 ? QString() : QStringLiteral("/mail/%1.eml").arg(i));
    }
    for (const bool typed : {false, true}) {
        memo.SetText(many.join(u'\n') + u'\n');
        if (typed) memo.Edit();
        MemoLineReader reader(memo);
        EXPECT_EQ(reader.Total(), 1000u);
        ui::LineBlock read;
        int slices = 1;
        while (!reader.ReadSome(read, 64)) ++slices;
        EXPECT_EQ(slices, 16) << typed;
        QStringList lines;
        for (std::size_t i = 0; i < read.size(); ++i) {
            lines.append(QString::fromStdU16String(std::u16string(read[i])));
        }
        EXPECT_EQ(lines, many) << typed;
    }
}

// The scroll range follows the lines when the last update ends, not line by line.
TEST_F(MemoBoxTest, ScrollRangeFollowsWhenTheUpdateEnds) {
    memo.BeginUpdate();
    memo.BeginUpdate();
    for (int i = 0; i < 100; ++i) memo.Add(QStringLiteral("/mail/%1.eml").arg(i));
    memo.EndUpdate();
    EXPECT_EQ(memo.verticalScrollBar()->maximum(), 0);
    memo.EndUpdate();
    const int fit = memo.verticalScrollBar()->pageStep();
    EXPECT_GT(fit, 0);
    EXPECT_EQ(memo.verticalScrollBar()->maximum(), 100 - fit);
    memo.EndUpdate();  // one too many changes nothing
    EXPECT_EQ(memo.LineCount(), 100u);
}

// The box draws its lines exactly where and as the editor draws them, so that nothing moves
// when the lines go into the editor, and scrolls over the same range.
TEST_F(MemoBoxTest, DrawsItsLinesAsTheEditorDoes) {
    QStringList lines;
    for (int i = 0; i < 60; ++i) {
        lines.append(QStringLiteral("/home/anna/Mail/Konto %1/Ordner/Nachricht Nr. %2 – Grüße.eml")
                         .arg(i % 3)
                         .arg(i));
    }
    lines[41] += QString(80, u'W');  // wider than the box
    struct Case {
        const char* name;
        int top;
        int left;
    };
    for (const Case& c :
         {Case{"at the start", 0, 0}, Case{"scrolled", 38, 0}, Case{"scrolled right", 38, 150}}) {
        memo.Clear();
        for (const QString& line : lines) memo.Add(line);
        memo.verticalScrollBar()->setValue(c.top);
        memo.horizontalScrollBar()->setValue(c.left);
        const QImage drawn = memo.viewport()->grab().toImage();
        const int top = memo.verticalScrollBar()->value();
        const int topMost = memo.verticalScrollBar()->maximum();
        EXPECT_EQ(top, c.top) << c.name;

        memo.Edit();
        QApplication::processEvents();
        QPlainTextEdit& editor = memo.Editor();
        EXPECT_EQ(editor.verticalScrollBar()->value(), top) << c.name;
        EXPECT_EQ(editor.verticalScrollBar()->maximum(), topMost) << c.name;
        EXPECT_EQ(editor.horizontalScrollBar()->value(), c.left) << c.name;
        for (const auto& [box, edit] :
             {std::pair{memo.verticalScrollBar(), editor.verticalScrollBar()},
              std::pair{memo.horizontalScrollBar(), editor.horizontalScrollBar()}}) {
            EXPECT_EQ(box->singleStep(), edit->singleStep()) << c.name;
            EXPECT_EQ(box->pageStep(), edit->pageStep()) << c.name;
        }
        editor.setReadOnly(true);  // no caret in the picture
        const QImage edited = editor.viewport()->grab().toImage();
        editor.setReadOnly(false);
        EXPECT_EQ(drawn.size(), edited.size()) << c.name;
        EXPECT_TRUE(drawn == edited) << c.name;
    }
}

// Clicking a line or pressing a key moves the lines into the editor, which takes the click
// or the key; a read-only box keeps its lines and takes neither.
TEST_F(MemoBoxTest, ClicksAndKeysGoToTheEditor) {
    memo.SetText(u"/mail/a.eml\n/mail/b.eml\n/mail/c.eml");
    const auto lineTop = [this](int line) {
        return QPoint(40, static_cast<int>(memo.Editor().document()->documentMargin()) +
                              line * memo.fontMetrics().height() + 3);
    };
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, lineTop(1));
    ASSERT_TRUE(memo.Editing());
    EXPECT_TRUE(memo.Editor().hasFocus());
    EXPECT_EQ(memo.Editor().textCursor().blockNumber(), 1);
    QTest::keyClicks(&memo.Editor(), "X");
    EXPECT_EQ(ReadLines(memo).at(1).count(u'X'), 1);

    memo.SetText(u"/mail/a.eml");  // out of the editor again
    EXPECT_FALSE(memo.Editing());
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, "Z");
    EXPECT_TRUE(memo.Editing());
    EXPECT_EQ(ReadLines(memo), QStringList{"/mail/a.emlZ"});

    memo.SetText(u"/mail/a.eml");
    memo.SetReadOnly(true);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, lineTop(0));
    QTest::keyClicks(&memo, "Y");
    EXPECT_FALSE(memo.Editing());
    EXPECT_EQ(ReadLines(memo), QStringList{"/mail/a.eml"});
    memo.SetReadOnly(false);
}

// Coming to the box by Tab is coming to edit it; the program clearing the box while the
// editor has the focus leaves the focus on the box.
TEST_F(MemoBoxTest, FocusComesToTheEditorAndStaysWithTheBox) {
    memo.SetText(u"/mail/a.eml");
    memo.clearFocus();
    memo.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(memo.Editing());
    EXPECT_TRUE(memo.Editor().hasFocus());
    memo.Clear();
    EXPECT_FALSE(memo.Editing());
    EXPECT_TRUE(memo.hasFocus());
    EXPECT_EQ(memo.LineCount(), 0u);
}

// The caret goes to the very start and the view with it, in the editor and outside.
TEST_F(MemoBoxTest, CaretGoesToTheStart) {
    QStringList lines;
    for (int i = 0; i < 50; ++i) lines.append(QStringLiteral("/mail/%1.eml").arg(i));
    memo.SetText(lines.join(u'\n'));
    memo.verticalScrollBar()->setValue(30);
    memo.MoveCaretToStart();
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);

    memo.Edit();
    QTextCursor end = memo.Editor().textCursor();
    end.movePosition(QTextCursor::End);
    memo.Editor().setTextCursor(end);
    ASSERT_GT(memo.Editor().verticalScrollBar()->value(), 0);
    memo.MoveCaretToStart();
    EXPECT_EQ(memo.Editor().textCursor().position(), 0);
    EXPECT_EQ(memo.Editor().verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace solvane::qt

namespace solvane::qt {
namespace {

// One place in the list, whichever form draws it: the box's bars show and move the editor's
// view, and wheel, keys and caret move both.
TEST_F(MemoBoxTest, ScrollBarsAndViewAgreeInEitherForm) {
    QStringList lines;
    for (int i = 0; i < 200; ++i) lines.append(QStringLiteral("/mail/Ordner/%1.eml").arg(i));
    lines[150] += QString(300, u'W');  // far wider than the box
    memo.SetText(lines.join(u'\n'));
    QScrollBar* vertical = memo.verticalScrollBar();
    QScrollBar* horizontal = memo.horizontalScrollBar();
    const auto wheel = [](QWidget* at, QPoint angle) {
        QWheelEvent turn(QPointF(50, 20), at->mapToGlobal(QPointF(50, 20)), QPoint(), angle,
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(at, &turn);
    };
    const auto agree = [&](const char* after) {
        if (!memo.Editing()) return;
        QPlainTextEdit& editor = memo.Editor();
        EXPECT_EQ(vertical->value(), editor.verticalScrollBar()->value()) << after;
        EXPECT_EQ(vertical->maximum(), editor.verticalScrollBar()->maximum()) << after;
        EXPECT_EQ(vertical->pageStep(), editor.verticalScrollBar()->pageStep()) << after;
        EXPECT_EQ(horizontal->value(), editor.horizontalScrollBar()->value()) << after;
        EXPECT_EQ(horizontal->maximum(), editor.horizontalScrollBar()->maximum()) << after;
        // The view shows the line the bar says.
        EXPECT_EQ(editor.cursorForPosition(QPoint(2, 2)).blockNumber(), vertical->value()) << after;
    };

    const auto caretInView = [&](const char* after) {
        EXPECT_TRUE(memo.Editor().viewport()->rect().contains(memo.Editor().cursorRect())) << after;
    };

    wheel(memo.viewport(), QPoint(0, -120));
    const int wheeled = vertical->value();
    EXPECT_GT(wheeled, 0);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    ASSERT_TRUE(memo.Editing());
    EXPECT_EQ(vertical->value(), wheeled);
    agree("the click");

    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a click beside the handle
    agree("a page by the bar");
    vertical->setValue(149);  // as by dragging the bar, to the wide line
    agree("moving the bar");
    EXPECT_EQ(memo.Editor().verticalScrollBar()->value(), 149);
    QApplication::processEvents();  // the editor learns the line's width as it draws it
    agree("drawing the wide line");
    ASSERT_GT(horizontal->maximum(), 100);
    horizontal->setValue(100);
    agree("moving the horizontal bar");
    EXPECT_EQ(memo.Editor().horizontalScrollBar()->value(), 100);

    wheel(memo.Editor().viewport(), QPoint(0, -120));
    agree("the wheel");
    QTest::mouseClick(memo.Editor().viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    const int beforePage = vertical->value();
    QTest::keyClick(&memo.Editor(), Qt::Key_PageDown);
    EXPECT_GT(vertical->value(), beforePage);
    agree("Page Down");
    caretInView("Page Down");
    QTest::keyClick(&memo.Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&memo.Editor(), "neu");
    EXPECT_GE(vertical->value(), vertical->maximum() - 1);
    agree("typing at the end");
    caretInView("typing at the end");
    QTest::keyClick(&memo.Editor(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(horizontal->value(), 0);
    agree("Ctrl+Home");

    // Back in the buffer, the list stays where the editor showed it.
    vertical->setValue(120);
    memo.Add(QStringLiteral("/mail/dazu.eml"));
    ASSERT_FALSE(memo.Editing());
    EXPECT_EQ(vertical->value(), 120);
}

// A screen reader finds a text it can read, also while the lines are still in the buffer,
// and reads the same text from the editor once somebody edits.
TEST_F(MemoBoxTest, ScreenReadersReadTheLinesInEitherForm) {
    memo.setAccessibleName(QStringLiteral("Dateiliste"));
    memo.Editor().setAccessibleName(QStringLiteral("Dateiliste"));
    const QString text = QString::fromUtf16(u"/mail/a.eml\n/mail/Grüße 😀.eml\n\n/mail/c.eml");
    memo.SetText(text);
    for (const bool editing : {false, true}) {
        if (editing) memo.Edit();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&memo);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::EditableText) << editing;
        EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Dateiliste")) << editing;
        EXPECT_TRUE(reader->state().multiLine) << editing;
        EXPECT_TRUE(reader->state().editable) << editing;
        EXPECT_EQ(reader->childCount(), editing ? 1 : 0);
        QAccessibleTextInterface* lines = reader->textInterface();
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->characterCount(), text.size()) << editing;
        EXPECT_EQ(lines->text(0, lines->characterCount()), text) << editing;
        EXPECT_EQ(lines->text(8, 16), text.mid(8, 8)) << editing;
        // Line by line, as the editor reads them.
        int start = -1, end = -1;
        const int second = static_cast<int>(text.indexOf(u"Grüße"));
        EXPECT_EQ(lines->textAtOffset(second, QAccessible::LineBoundary, &start, &end),
                  QString::fromUtf16(u"/mail/Grüße 😀.eml"))
            << editing;
        EXPECT_EQ(start, 12) << editing;
        EXPECT_EQ(end, 30) << editing;
        EXPECT_EQ(lines->textAtOffset(static_cast<int>(text.size()) - 1, QAccessible::LineBoundary,
                                      &start, &end),
                  QStringLiteral("/mail/c.eml"))
            << editing;
        if (editing) continue;
        EXPECT_EQ(lines->textBeforeOffset(second, QAccessible::LineBoundary, &start, &end),
                  QStringLiteral("/mail/a.eml"));
        EXPECT_EQ(lines->textAfterOffset(second, QAccessible::LineBoundary, &start, &end),
                  QString());
        EXPECT_EQ(start, 31);
        EXPECT_EQ(lines->textAtOffset(1, QAccessible::WordBoundary, &start, &end),
                  QStringLiteral("mail"));
        // A character's place on the screen leads back to it.
        const QRect at = lines->characterRect(3);
        EXPECT_FALSE(at.isEmpty());
        EXPECT_EQ(lines->offsetAtPoint(at.center()), 3);
    }
    memo.Clear();
    QAccessibleTextInterface* lines = QAccessible::queryAccessibleInterface(&memo)->textInterface();
    EXPECT_EQ(lines->characterCount(), 0);
    EXPECT_EQ(lines->text(0, 10), QString());
}

}  // namespace
}  // namespace solvane::qt
