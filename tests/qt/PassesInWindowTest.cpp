// Both passes run from the window's buttons on real mail files.
#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <algorithm>

#include "WindowFixture.h"
#include "base/Text.h"
#include "os/OutputFile.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMails.h"
#include "ui/qt/SpinEdit.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::ModifiedSeconds;
using solvane::testing::SetLocalMTime;
using solvane::testing::StatTimes;
using solvane::testing::TempDir;

// The local time `t` as the file system stores it, read back from a file set to it.
std::int64_t Seconds(const TempDir& dir, const CivilDateTime& t) {
    // The probe goes into the same folder as the mails. The tests call this after Choose has
    // filled the list, so the probe is not among the files a pass works on.
    const std::string probe = dir.Write("probe/probe", "");
    SetLocalMTime(probe, t);
    // Only whole seconds are compared; a fraction is dropped.
    return StatTimes(probe).modified.tv_sec;
}

// Each test starts with three mails written to a fresh folder and that folder already chosen, but
// with no pass run yet. Two of the mails differ from their sending date by 3 days, and the third
// does not differ.
class PassesTest : public WindowTest {
  protected:
    PassesTest() {
        const solvane::testing::WindowMails mails = solvane::testing::WriteWindowMails(dir);
        byDate = mails.byDate;
        byReceived = mails.byReceived;
        unchanged = mails.unchanged;
        Choose(dir.path(), false);
    }

    // Writes into the spin box's inner text field, so that texts which are no whole number, such
    // as "-" or "1,5", can be entered too.
    void SetThresholdText(const QString& text) {
        Find<SpinEdit>("SpinEdit1").findChild<QLineEdit*>()->setText(text);
    }

    TempDir dir;
    std::string byDate, byReceived, unchanged;
};

// The line below the buttons shows only when there is something to tell, and lies in the
// window.
TEST_F(PassesTest, TheLineBelowTheButtonsSaysWhichMailsHaveNoDate) {
    auto& messages = Find<QLabel>("HinweisLabel");
    EXPECT_FALSE(messages.isVisible());
    dir.Write("d-ohne.eml", "Subject: ohne Datum\r\n\r\n");
    Choose(dir.path(), false);
    Click("UeberpruefenButton");
    EXPECT_TRUE(messages.isVisible());
    EXPECT_EQ(messages.text(), QStringLiteral("1 Mail ohne Datum (kein Datum gefunden: 1)."));
    const QRect buttons = Find<QPushButton>("OrdnerWaehlenButton").geometry();
    EXPECT_GT(messages.y(), buttons.bottom());
    EXPECT_TRUE(form->centralWidget()->rect().contains(messages.geometry()));
    // It keeps the width of its text when the window changes size.
    ResizeOuter(QSize(700, 560));
    EXPECT_EQ(messages.width(), messages.sizeHint().width());
    EXPECT_GT(messages.y(), Find<QPushButton>("OrdnerWaehlenButton").geometry().bottom());
}

TEST_F(PassesTest, CheckListsEveryDifferingFileAndChangesNothing) {
    // Taken before the click, in the order in which they are compared afterwards.
    const std::int64_t before[] = {ModifiedSeconds(byDate), ModifiedSeconds(byReceived),
                                   ModifiedSeconds(unchanged)};
    Click("UeberpruefenButton");
    EXPECT_EQ(Lines("TntMemo2"), (QStringList{Q(byDate), Q(byReceived)}));
    EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
              QStringLiteral("Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden."));
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("EML-Dateien gesamt: 3"));
    EXPECT_EQ(ModifiedSeconds(byDate), before[0]);
    EXPECT_EQ(ModifiedSeconds(byReceived), before[1]);
    EXPECT_EQ(ModifiedSeconds(unchanged), before[2]);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The result label and the list count differently here: both differing files get a new date, but
// the one in byReceived is left out of the list, so the label says 2 while the list has one line.
TEST_F(PassesTest, RestoreSetsTheDatesAndListsOnlyFilesDatedByTheirDateLine) {
    const std::int64_t unchangedBefore = ModifiedSeconds(unchanged);
    Click("DateiDatumAendernButton");
    EXPECT_EQ(Lines("TntMemo2"), QStringList{Q(byDate)});
    EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
              QStringLiteral("Bei 2 EML-Dateien das original Mail-Sende-Datum gesetzt. "));
    EXPECT_EQ(ModifiedSeconds(byDate), Seconds(dir, {2005, 3, 15, 10, 20, 30}));
    EXPECT_EQ(ModifiedSeconds(byReceived), Seconds(dir, {2005, 3, 16, 11, 0, 0}));
    EXPECT_EQ(ModifiedSeconds(unchanged), unchangedBefore);

    // The first pass left both files with a difference of 0, which does not exceed the threshold,
    // so a repeated restore finds no work and also empties the list of the pass before.
    Click("DateiDatumAendernButton");  // nothing differs any more
    EXPECT_TRUE(Lines("TntMemo2").isEmpty());
    EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
              QStringLiteral("Bei 0 EML-Dateien das original Mail-Sende-Datum gesetzt. "));
}

TEST_F(PassesTest, ThresholdIsTheWholeNumberInTheSpinBox) {
    struct Case {
        // With "-1" even the difference 0 exceeds the threshold, so all 3 files count; with "2"
        // the two files at 3 days do; with "3" none does, because 3 is not greater than 3. The
        // texts that are no whole number give 2, as "0" does.
        QString text;
        int differing;
    };
    // Day differences are 3, 3 and 0; a file differs when its difference exceeds the
    // threshold.
    const std::vector<Case> cases = {
        {"-1", 3}, {"0", 2}, {"2", 2}, {"3", 0}, {"", 2}, {"-", 2}, {"1,5", 2}, {"1.5", 2},
    };
    for (const Case& c : cases) {
        SetThresholdText(c.text);
        // Uses the checking pass because it changes no file, so the day differences are the same
        // for every case.
        Click("UeberpruefenButton");
        EXPECT_EQ(form->Counters().DifferingCount, c.differing) << c.text.toStdString();
        EXPECT_EQ(Lines("TntMemo2").size(), c.differing) << c.text.toStdString();
    }
}

TEST_F(PassesTest, PassWorksOnTheListAsEditedByHand) {
    MemoBox& list = Find<MemoBox>("TntMemo1");
    list.Edit();
    // Replaces the whole list. The file in byReceived still differs on disk but is no longer
    // listed, so it must not turn up in the result. The total of 3 counts the typed line that
    // names no file, but not the empty line.
    list.Editor().setPlainText(Q(unchanged) + "\nhand typed\n\n" + Q(byDate));
    Click("UeberpruefenButton");
    EXPECT_EQ(Lines("TntMemo2"), QStringList{Q(byDate)});
    EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), QStringLiteral("EML-Dateien gesamt: 3"));
}

TEST_F(PassesTest, EmptyListAsksForAFolderAndKeepsTheLabels) {
    // A first pass gives both labels a text, so that keeping them can be told from never having
    // set them.
    Click("UeberpruefenButton");
    const QString total = LabelText("AnzahlEmlDateienLabel");
    const QString result = LabelText("ErgebnisNachDatumsetzenLabel");
    Find<MemoBox>("TntMemo1").Clear();
    for (const char* button : {"UeberpruefenButton", "DateiDatumAendernButton"}) {
        // Filled anew for each button, so that an empty list afterwards shows that this very click
        // cleared it.
        Find<MemoBox>("TntMemo2").SetText(u"old");
        Click(button);
        EXPECT_TRUE(Lines("TntMemo2").isEmpty()) << button;
        EXPECT_EQ(LabelText("AnzahlEmlDateienLabel"), total) << button;
        EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"), result) << button;
    }
    EXPECT_EQ(Texts(dialogs.messages),
              QStringList(2, QStringLiteral("Sie haben keinen Ordner ausgewählt!")));
}

// Old archives hold names in legacy encodings; the list must lead back to the same file.
TEST_F(WindowTest, NamesThatAreNotUtf8SurviveTheList) {
    TempDir dir;
    const std::string latin1 =
        dir.Write("caf\xe9.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    SetLocalMTime(latin1, {2005, 3, 18, 10, 20, 30});
    Choose(dir.path(), false);
    Click("DateiDatumAendernButton");
    EXPECT_EQ(LabelText("ErgebnisNachDatumsetzenLabel"),
              QStringLiteral("Bei 1 EML-Dateien das original Mail-Sende-Datum gesetzt. "));
    EXPECT_EQ(ModifiedSeconds(latin1), Seconds(dir, {2005, 3, 15, 10, 20, 30}));
    const QStringList lines = Lines("TntMemo2");
    ASSERT_EQ(lines.size(), 1);
    // Turns the listed text back into a file name and compares it byte for byte with the name on
    // disk.
    EXPECT_EQ(NarrowName(lines[0].toStdU16String()), latin1);
}

// The menu's two commands around a restore, in the real window: the report of the pass, the
// undo, which asks first and runs as a pass does, and the report of the undo.
TEST_F(PassesTest, TheMenuSavesTheReportAndUndoesTheRestore) {
    TempDir state;
    const solvane::testing::JournalsIn journals(state.path());
    auto& report = Find<QAction>("BerichtSpeichern1");
    auto& undo = Find<QAction>("Rueckgaengig1");
    EXPECT_FALSE(report.isEnabled());
    const std::int64_t before[] = {ModifiedSeconds(byDate), ModifiedSeconds(byReceived)};
    Click("DateiDatumAendernButton");
    ASSERT_TRUE(report.isEnabled());
    ASSERT_TRUE(undo.isEnabled());

    const std::string csv = dir / "bericht.csv";
    dialogs.nextReportFile = U(Q(csv));
    report.trigger();
    const std::optional<std::string> rows = os::ReadWholeFile(csv);
    ASSERT_TRUE(rows);
    EXPECT_EQ(std::count(rows->begin(), rows->end(), '\n'), 4);  // the header and 3 files
    // UTF-8 with its byte-order mark, and the list separator of the desktop's locale: a
    // comma in the tests' C locale, a semicolon in a German one.
    EXPECT_EQ(rows->substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(rows->find(byDate + ",date,"), std::string::npos);
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    report.trigger();
    QLocale::setDefault(locale);
    const std::optional<std::string> german = os::ReadWholeFile(csv);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(german->find(byDate + ";date;"), std::string::npos);

    dialogs.answerYes = true;
    undo.trigger();
    WaitForWork();
    EXPECT_EQ(ModifiedSeconds(byDate), before[0]);
    EXPECT_EQ(ModifiedSeconds(byReceived), before[1]);
    EXPECT_EQ(
        LabelText("ErgebnisNachDatumsetzenLabel"),
        QStringLiteral("Rückgängig gemacht: bei 2 EML-Dateien das frühere Datum wieder gesetzt."));
    // The undo's report replaced the pass's: a row for each file of the journal.
    ASSERT_TRUE(report.isEnabled());
    report.trigger();
    const std::optional<std::string> undone = os::ReadWholeFile(csv);
    ASSERT_TRUE(undone);
    EXPECT_EQ(std::count(undone->begin(), undone->end(), '\n'), 3);  // the header and 2 files
    EXPECT_EQ(undone->substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(undone->find("path,date_set,date_before,outcome,reason\r\n"), 3u);
    EXPECT_NE(undone->find(byDate + ","), std::string::npos);
    EXPECT_NE(undone->find(",put-back,\r\n"), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace solvane::qt::testing
