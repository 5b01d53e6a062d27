// Both passes from the Windows window's buttons on real mail files, and how the window
// behaves while the work runs on its thread.
#include <windows.h>
// The common controls build on windows.h.
#include <commctrl.h>

#include <algorithm>
#include <atomic>

#include "WindowFixture.h"
#include "files/MailFileCollection.h"
#include "os/OutputFile.h"
#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/WindowMails.h"
#include "texts/Outcome.h"
#include "ui/shared/Work.h"
#include "ui/shared/WorkTexts.h"
#include "ui/win32/SpinEdit.h"
#include "ui/win32/Text.h"

namespace solvane::win32::testing {
namespace {

using solvane::testing::ModifiedSeconds;
using solvane::testing::SetLocalMTime;

// Gives each test three mail files and a window whose file list already holds them. Two differ
// from their mail dates and one doesn't, which is where the counts 2 and 3 in the tests come from.
class PassesTest : public WindowTest {
  protected:
    PassesTest() {
        const solvane::testing::WindowMails mails = solvane::testing::WriteWindowMails(dir);
        byDate = mails.byDate;
        byReceived = mails.byReceived;
        unchanged = mails.unchanged;
        Choose(dir.path(), false);
    }

    std::string byDate, byReceived, unchanged;
};

TEST_F(PassesTest, CheckListsEveryDifferingFileAndChangesNothing) {
    // The times are taken before the click, so a check that wrote to a file would show up below.
    const std::int64_t before[] = {ModifiedSeconds(byDate), ModifiedSeconds(byReceived),
                                   ModifiedSeconds(unchanged)};
    Click(form.UeberpruefenButton);
    EXPECT_EQ(LinesOf(form.TntMemo2), (std::vector<std::wstring>{W(byDate), W(byReceived)}));
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
              L"Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.");
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"EML-Dateien gesamt: 3");
    // Both start at 1 so that the zeros expected below must come from the edit field's answer.
    // They mean that the caret is back at the top after the list was filled.
    DWORD start = 1, end = 1;
    SendMessageW(form.TntMemo2, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(ModifiedSeconds(byDate), before[0]);
    EXPECT_EQ(ModifiedSeconds(byReceived), before[1]);
    EXPECT_EQ(ModifiedSeconds(unchanged), before[2]);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(IsWindowVisible(form.Fortschritt));
}

TEST_F(PassesTest, RestoreSetsTheDatesAndListsOnlyFilesDatedByTheirDateLine) {
    // The probe turns a local time into the seconds the other files are compared in, so the
    // expected value follows the time zone and daylight saving of the machine.
    const std::string probe = dir.Write("probe/p", "");
    SetLocalMTime(probe, {2005, 3, 15, 10, 20, 30});
    const std::int64_t mailDate = ModifiedSeconds(probe);
    const std::int64_t unchangedBefore = ModifiedSeconds(unchanged);
    Click(form.DateiDatumAendernButton);
    // Both differing files get their date, as the label's 2 shows, but the one dated from another
    // line than "Date" is left out of the list.
    EXPECT_EQ(LinesOf(form.TntMemo2), std::vector<std::wstring>{W(byDate)});
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
              L"Bei 2 EML-Dateien das original Mail-Sende-Datum gesetzt. ");
    EXPECT_EQ(ModifiedSeconds(byDate), mailDate);
    EXPECT_EQ(ModifiedSeconds(unchanged), unchangedBefore);

    Click(form.DateiDatumAendernButton);  // nothing differs any more
    // The list has to be emptied at the start of a pass; otherwise the entry of the first restore
    // would still stand here.
    EXPECT_TRUE(LinesOf(form.TntMemo2).empty());
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
              L"Bei 0 EML-Dateien das original Mail-Sende-Datum gesetzt. ");
}

// The counts fit a strict comparison with mails three days off: 3 > 2 lists them, 3 > 3 doesn't.
// With -1 even the unchanged file is listed, as 0 > -1. The texts "1,5" and "" count as 0, and
// "+4" is read as 4.
TEST_F(PassesTest, TheThresholdIsTheWholeNumberInTheSpinBox) {
    const struct {
        const wchar_t* typed;
        std::size_t listed;
    } cases[] = {{L"3", 0}, {L"2", 2}, {L"-1", 3}, {L"1,5", 2}, {L"", 2}, {L"+4", 0}};
    for (const auto& c : cases) {
        SetWindowTextW(form.SpinEdit1, c.typed);
        Click(form.UeberpruefenButton);
        EXPECT_EQ(LinesOf(form.TntMemo2).size(), c.listed) << c.typed;
    }
}

// The spelling of the total tells who wrote it: choosing a folder writes "Eml-Dateien", a pass
// writes "EML-Dateien". The old spelling here shows that the pass ended before touching the label.
TEST_F(PassesTest, AnEmptyFileListGivesTheMessageAndKeepsTheLabels) {
    SetWindowTextW(form.TntMemo1, L"");
    Click(form.UeberpruefenButton);
    EXPECT_EQ(W(dialogs.messages),
              std::vector<std::wstring>{L"Sie haben keinen Ordner ausgewählt!"});
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"Eml-Dateien gesamt: 3");
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel), L"");
}

// The pass reads the edit field's text, not a list kept from the collection. The line that is no
// path yields no result, and the total stays at 3 although the field now has two lines.
TEST_F(PassesTest, LinesTypedIntoTheFileListAreWhatThePassWorksOn) {
    SetWindowTextW(form.TntMemo1, (W(byDate) + L"\r\nkein Pfad\r\n").c_str());
    Click(form.UeberpruefenButton);
    EXPECT_EQ(LinesOf(form.TntMemo2), std::vector<std::wstring>{W(byDate)});
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"EML-Dateien gesamt: 3");
}

// Holds the worker after its first file until the test lets it go on.
class HeldWorkTest : public PassesTest {
  protected:
    HeldWorkTest() {
        // The probe is called on the worker's thread with the number of files done. It holds at 1
        // and lets later calls through at once, so both flags are shared between two threads and
        // have to be atomic.
        form.SetWorkerProbe([this](std::size_t done) {
            if (done != 1) return;
            reached = true;
            while (!release) Sleep(1);
        });
    }
    // Lets the worker go if a failed assertion ends a test early. This runs before the base class
    // takes down the window, which could otherwise be left with a worker that never finishes.
    ~HeldWorkTest() override { release = true; }

    // Starts the work behind `button` and waits until the worker holds after its first file.
    void StartHeld(HWND button) {
        SendMessageW(button, BM_CLICK, 0, 0);
        PumpUntil(form, [this] { return reached.load(); });
    }
    // Turns the window's loop until its result label shows `progress`: the window shows
    // progress anew on its pump's timer, whenever the busy system lets that come.
    void PumpUntilShown(const std::u16string& progress) {
        PumpUntil(form, [&] { return U16(TextOf(form.ErgebnisNachDatumsetzenLabel)) == progress; });
    }

    std::atomic<bool> reached{false}, release{false};
};

TEST_F(HeldWorkTest, WhileAPassRunsTheInputsAreLockedAndTheProgressShows) {
    StartHeld(form.UeberpruefenButton);
    PumpUntilShown(ui::texts::CheckingText(1, 3));
    ASSERT_TRUE(form.IsWorking());
    EXPECT_EQ(U16(TextOf(form.ErgebnisNachDatumsetzenLabel)), ui::texts::CheckingText(1, 3));
    EXPECT_TRUE(IsWindowVisible(form.Fortschritt));
    EXPECT_EQ(SendMessageW(form.Fortschritt, PBM_GETPOS, 0, 0), 333);
    for (HWND locked : {form.OrdnerWaehlenButton, form.UeberpruefenButton,
                        form.DateiDatumAendernButton, form.SpinEdit1, form.Spin().Buttons()}) {
        EXPECT_FALSE(IsWindowEnabled(locked));
    }
    EXPECT_TRUE(GetWindowLongW(form.TntMemo1, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongW(form.TntMemo2, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(IsWindowEnabled(form.AbbrechenButton));
    EXPECT_EQ(GetFocus(), form.AbbrechenButton);  // the focused button was locked

    release = true;
    WaitForWork();
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
              L"Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.");
    EXPECT_TRUE(IsWindowEnabled(form.OrdnerWaehlenButton));
    EXPECT_TRUE(IsWindowEnabled(form.UeberpruefenButton));
    EXPECT_TRUE(IsWindowEnabled(form.SpinEdit1));
    EXPECT_FALSE(GetWindowLongW(form.TntMemo1, GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(IsWindowVisible(form.Fortschritt));
    EXPECT_EQ(GetFocus(), form.UeberpruefenButton);
}

// Abbrechen and Esc stop a pass after its current file, and the files whose dates were
// being set then: what was done stays, the label says how far it came.
TEST_F(HeldWorkTest, AbbrechenAndEscStopThePassAfterTheCurrentFile) {
    for (const bool byEscape : {false, true}) {
        reached = false;
        release = false;
        const std::int64_t receivedBefore = ModifiedSeconds(byReceived);
        StartHeld(form.DateiDatumAendernButton);
        if (byEscape) {
            Press(form.TntMemo2, VK_ESCAPE);  // in a list, where the edit field would close
        } else {
            SendMessageW(form.AbbrechenButton, BM_CLICK, 0, 0);
        }
        EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel), L"Wird abgebrochen …");
        release = true;
        WaitForWork();
        EXPECT_TRUE(IsWindow(form.Handle()));
        // byDate and byReceived differ; the stop came after byDate, and byReceived was set
        // only when its setting had begun by then, which the count says.
        const std::int32_t set = form.Counters().SetCount;
        EXPECT_GE(set, 1);
        EXPECT_LE(set, 2);
        EXPECT_EQ(ModifiedSeconds(byReceived) != receivedBefore, set == 2)
            << "a file was set but not counted, or counted but not set";
        const std::wstring count = std::to_wstring(set);
        EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
                  L"Abgebrochen nach " + count + L" von 3 Dateien: bei " + count +
                      L" EML-Dateien das Datum gesetzt.");
        SetLocalMTime(byDate, {2005, 3, 18, 10, 20, 30});
        SetLocalMTime(byReceived, {2005, 3, 19, 11, 0, 0});
    }
}

TEST_F(HeldWorkTest, ClosingTheWindowStopsTheWorkThenCloses) {
    StartHeld(form.UeberpruefenButton);
    // SendMessageW returns after WM_CLOSE has been handled, so a window that still exists on the
    // next line has put off its closing. Destroying it at once would leave the worker reporting to
    // a window that is gone.
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(form.Handle())) << "closed before the work had ended";
    release = true;
    PumpUntil(form, [this] { return !IsWindow(form.Handle()); });
    EXPECT_FALSE(form.IsWorking());
}

TEST_F(HeldWorkTest, AStoppedCollectionKeepsWhatItFoundAndSaysSo) {
    StartHeld(form.OrdnerWaehlenButton);
    PumpUntilShown(ui::texts::CollectingText(1));
    EXPECT_EQ(U16(TextOf(form.ErgebnisNachDatumsetzenLabel)), ui::texts::CollectingText(1));
    EXPECT_FALSE(IsWindowVisible(form.Fortschritt));  // a collection knows no total
    Press(form.AbbrechenButton, VK_ESCAPE);
    release = true;
    WaitForWork();
    EXPECT_EQ(LinesOf(form.TntMemo1), std::vector<std::wstring>{W(byDate)});
    EXPECT_EQ(TextOf(form.AnzahlEmlDateienLabel), L"Eml-Dateien bis zum Abbruch: 1");
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
              L"Suche abgebrochen: die Dateiliste ist unvollständig.");
    EXPECT_TRUE(IsWindowEnabled(form.UeberpruefenButton));
}

TEST_F(PassesTest, EnterPressesTheFocusedButtonAndNoOther) {
    Press(form.UeberpruefenButton, VK_RETURN);
    WaitForWork();
    EXPECT_EQ(LinesOf(form.TntMemo2).size(), 2u);
    // The one choice comes from the fixture's constructor. A second would mean that Enter had gone
    // to the folder button instead of the focused one.
    EXPECT_TRUE(dialogs.choices.size() == 1u) << "Enter chose a folder";

    // In a list Enter starts a new line; it presses no button.
    SetWindowTextW(form.TntMemo2, L"");
    Press(form.TntMemo2, VK_RETURN);
    EXPECT_FALSE(form.IsWorking());
    EXPECT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(TextOf(form.TntMemo2), L"\r\n");
}

// A folder of many mails, some differing: the lists the window fills a handover at a time
// hold what the collection and a blocking pass give in one go, in the same order.
TEST_F(WindowTest, WorkOnItsThreadGivesTheResultsOfABlockingRun) {
    for (int i = 0; i < 300; ++i) {
        // Counting from 1000 gives every name the same length, so sorting by name and by number
        // agree.
        const std::string name = "m" + std::to_string(1000 + i) + ".eml";
        const std::string path = dir.Write((i % 3 == 0 ? "sub/" : "") + name,
                                           "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n");
        // The days run from the 15th to the 19th while every mail is dated the 15th. One file in
        // five therefore matches, and 300 - 60 = 240 differ.
        SetLocalMTime(path, {2005, 3, 15 + i % 5, 10, 20, 30});
    }
    Choose(dir.path(), true);
    Click(form.UeberpruefenButton);

    solvane::testing::FakeHost blocking;
    // The blocking pass gets the window's own list as input. A difference in the results thus
    // points to the pass, while the list itself is checked against a separate collection below.
    for (const std::wstring& line : LinesOf(form.TntMemo1)) blocking.lines.push_back(U16(line));
    PassCounters counters;
    (void)RunPass(PassKind::Check, blocking, counters, U16(W(dir.path())), /*readers=*/1);

    ui::LineBlock collected;
    // Add is the one call that matters for the comparison; the update brackets and Clear have
    // nothing to do, as the block starts empty and is filled once.
    struct Collect final : LineTarget {
        explicit Collect(ui::LineBlock& l) : lines(l) {}
        void BeginUpdate() override {}
        void EndUpdate() override {}
        void Clear() override {}
        void Add(std::u16string_view line) override { lines.Add(line); }
        ui::LineBlock& lines;
    } target(collected);
    (void)CollectMailFiles(U16(W(dir.path())), kMailFileMask, target, true, true);
    // The sizes are asserted first because the loop reads both lists with the same index.
    ASSERT_EQ(blocking.lines.size(), collected.size());
    for (std::size_t i = 0; i < collected.size(); ++i) {
        EXPECT_EQ(blocking.lines[i], collected[i]) << i;
    }
    std::vector<std::wstring> expected;
    for (const std::string& result : blocking.results) expected.push_back(W(result));
    EXPECT_EQ(LinesOf(form.TntMemo2), expected);
    // A fixed count guards against two runs that agree merely because both found nothing.
    EXPECT_EQ(expected.size(), 240u);
    EXPECT_EQ(U16(TextOf(form.ErgebnisNachDatumsetzenLabel)),
              ResultLabelText(PassKind::Check, counters));
}

// The menu's two commands around a restore, in the real window: the report of the pass, the
// undo, which asks first and runs as a pass does, and the report of the undo.
TEST_F(PassesTest, TheMenuSavesTheReportAndUndoesTheRestore) {
    solvane::testing::TempDir state;
    const solvane::testing::JournalsIn journals(state.path());
    const std::int64_t before[] = {ModifiedSeconds(byDate), ModifiedSeconds(byReceived)};
    Click(form.DateiDatumAendernButton);
    EXPECT_FALSE(GetMenuState(form.Datei1, kBerichtSpeichern1Id, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(form.Datei1, kRueckgaengig1Id, MF_BYCOMMAND) & MF_GRAYED);

    const std::string csv = dir / "bericht.csv";
    dialogs.nextReportFile = U(W(csv));
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(kBerichtSpeichern1Id, 0), 0);
    const std::optional<std::string> rows = os::ReadWholeFile(csv);
    ASSERT_TRUE(rows);
    EXPECT_EQ(std::count(rows->begin(), rows->end(), '\n'), 4);  // the header and 3 files
    // UTF-8 with its byte-order mark, and the locale's list separator between the fields.
    wchar_t list[8] = {};
    ASSERT_NE(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, list, 8), 0);
    const char separator = ui::ReportSeparatorOf(U16(list));
    EXPECT_EQ(rows->substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(rows->substr(3, 5), std::string("path") + separator);

    dialogs.answerYes = true;
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(kRueckgaengig1Id, 0), 0);
    WaitForWork();
    EXPECT_EQ(ModifiedSeconds(byDate), before[0]);
    EXPECT_EQ(ModifiedSeconds(byReceived), before[1]);
    EXPECT_EQ(TextOf(form.ErgebnisNachDatumsetzenLabel),
              L"Rückgängig gemacht: bei 2 EML-Dateien das frühere Datum wieder gesetzt.");
    // The undo's report replaced the pass's: a row for each file of the journal.
    EXPECT_FALSE(GetMenuState(form.Datei1, kBerichtSpeichern1Id, MF_BYCOMMAND) & MF_GRAYED);
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(kBerichtSpeichern1Id, 0), 0);
    const std::optional<std::string> undone = os::ReadWholeFile(csv);
    ASSERT_TRUE(undone);
    EXPECT_EQ(std::count(undone->begin(), undone->end(), '\n'), 3);  // the header and 2 files
    EXPECT_EQ(undone->substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(undone->substr(3, 9), std::string("path") + separator + "date");
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace solvane::win32::testing
