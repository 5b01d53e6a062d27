// The main window's logic against a recording window and scripted answers: the folder
// choice, both passes, locking and stopping, closing, the help and the messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeView.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "passes/Passes.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMails.h"
#include "ui/shared/HelpPlaces.h"
#include "ui/shared/MainController.h"

namespace solvane::ui::testing {
namespace {

using solvane::testing::TempDir;

std::u16string U(const std::string& utf8) {
    return WidenName(utf8);
}

// Members are made in declaration order and destroyed in reverse: the state folder and its
// journals stand before the controller is made, and the controller goes before the view and
// dialogs it was given. FormCreate runs in the constructor's body, when every member exists, so
// each test starts with a window already set up.
class ControllerTest : public ::testing::Test {
  protected:
    ControllerTest() : journals_(state_.path()) { controller.FormCreate(); }

    // Chooses `folder`, answering the sub-folder question with `recurse`.
    void Choose(const std::string& folder, bool recurse) {
        dialogs.nextFolder = U(folder);
        dialogs.answerYes = recurse;
        controller.OrdnerWaehlenButtonClick();
        // The click only starts the collection; the list and the total are complete once the pump
        // has run to the end. If no work was started, the call returns at once.
        view.RunUntilIdle(controller);
    }
    // Works on the file list as it stands, so a test chooses a folder first and sets
    // view.threshold before the call if it needs another one than 0.
    void Check() {
        controller.UeberpruefenButtonClick();
        view.RunUntilIdle(controller);
    }

  private:
    TempDir state_;
    solvane::testing::JournalsIn journals_;  // none: nothing to undo

  protected:
    TempDir dir;
    FakeView view;
    ScriptedDialogs dialogs;
    MainController controller{view, dialogs};
};

TEST_F(ControllerTest, StartsWithNothingToCheckNothingToUndoAndNoReport) {
    // FakeView starts with both pass buttons disabled but the report and undo commands enabled, so
    // the checks on the two commands show that FormCreate turned them off.
    EXPECT_FALSE(view.enabled[Input::CheckButton]);
    EXPECT_FALSE(view.enabled[Input::RestoreButton]);
    EXPECT_FALSE(view.enabled[Input::ReportCommand]);
    EXPECT_FALSE(view.enabled[Input::UndoCommand]);
    EXPECT_TRUE(view.enabled[Input::FolderButton]);
    EXPECT_FALSE(controller.IsWorking());
    EXPECT_EQ(view.pumpMs, -1);
}

// What a folder choice leaves in the window, by what the folder holds and the answer to the
// sub-folder question.
TEST_F(ControllerTest, AFolderChoiceListsTheMailFilesItFinds) {
    const std::string a = dir.Write("a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    // The upper-case ending has to count as well, while notes.txt must not.
    const std::string b = dir.Write("b.EML", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    const std::string sub = dir.Write("sub/c.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    dir.Write("notes.txt", "x");
    dir.MakeFolder("empty");
    struct Case {
        std::string folder;
        bool recurse;
        std::vector<std::u16string> files;
        std::u16string total;
        bool passButtons;
    };
    // The order matters: one controller lives through the loop, so the third case still shows the
    // total 2 of the second, and the second chooser opens on the folder of the first.
    const std::vector<Case> cases = {
        {dir.path(), true, {U(a), U(b), U(sub)}, u"Eml-Dateien gesamt: 3", true},
        {dir.path(), false, {U(a), U(b)}, u"Eml-Dateien gesamt: 2", true},
        // None found: the list says so, the total stays what it was, nothing to check.
        {dir / "empty",
         true,
         {u"Es befinden sich keine eml-Dateien im angegebenen Ordner!"},
         u"Eml-Dateien gesamt: 2",
         false},
    };
    for (const Case& c : cases) {
        // Stale text goes in first; otherwise the empty results and the empty label expected below
        // would hold even if the choice cleared nothing.
        view.Results() = {u"from before"};
        view.labels[Label::Result] = u"before";
        Choose(c.folder, c.recurse);
        EXPECT_EQ(view.Files(), c.files) << c.folder << c.recurse;
        EXPECT_EQ(view.labels[Label::Total], c.total) << c.folder;
        EXPECT_EQ(view.enabled[Input::CheckButton], c.passButtons) << c.folder;
        EXPECT_EQ(view.enabled[Input::RestoreButton], c.passButtons) << c.folder;
        EXPECT_TRUE(view.Results().empty());
        EXPECT_EQ(view.labels[Label::Result], u"");
        // Back at zero only if every BeginFill was matched by an EndFill.
        EXPECT_EQ(view.filling[0], 0);
        // AddLines clears this flag, so after a filled list it is true only if the caret was moved
        // to the start behind the last block.
        EXPECT_TRUE(view.caretAtStart[0]);
        EXPECT_EQ(view.labels[Label::Folder].find(U(c.folder)) != std::u16string::npos, true)
            << c.folder;
    }
    // Fatal on a wrong count, because the entries are indexed right below.
    ASSERT_EQ(dialogs.choices.size(), 3u);
    EXPECT_EQ(dialogs.choices[0].title, u"Ordner wählen");
    EXPECT_EQ(dialogs.choices[0].root, u"d:");
    EXPECT_EQ(dialogs.choices[1].folderOnEntry, U(dir.path()));  // the last choice offered
    // The question comes with each choice, also for the folder that turns out to hold no mail.
    EXPECT_EQ(dialogs.questions,
              std::vector<std::u16string>(3, u"Sollen auch Unterordner einbezogen werden?"));
    // The counters belong to a pass; choices that merely listed files leave them at zero.
    EXPECT_EQ(controller.Counters().TotalCount, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// A cancelled chooser clears the results and counters, asks nothing, and keeps the list.
TEST_F(ControllerTest, ACancelledChoiceKeepsTheListButClearsTheResults) {
    WriteWindowMails(dir);
    Choose(dir.path(), false);
    Check();
    // Without results and a count other than zero, the checks after the cancelled choice would
    // prove nothing.
    ASSERT_FALSE(view.Results().empty());
    ASSERT_NE(controller.Counters().DifferingCount, 0);
    // A copy, as Files() hands out the live list.
    const std::vector<std::u16string> files = view.Files();
    // No folder stands for a cancelled chooser. The button is then clicked without pumping, since
    // a cancelled choice must not start any work.
    dialogs.nextFolder.reset();
    controller.OrdnerWaehlenButtonClick();
    EXPECT_FALSE(controller.IsWorking());
    EXPECT_EQ(view.Files(), files);
    EXPECT_TRUE(view.enabled[Input::CheckButton]);
    EXPECT_TRUE(view.Results().empty());
    EXPECT_EQ(view.labels[Label::Result], u"");
    EXPECT_EQ(controller.Counters().TotalCount, 0);
    EXPECT_EQ(controller.Counters().DifferingCount, 0);
    EXPECT_FALSE(view.enabled[Input::ReportCommand]);  // the report spoke of those results
    // The one question is from the first choice; cancelling added none.
    EXPECT_EQ(dialogs.questions.size(), 1u);
}

// The expected lists fit a strict comparison, where a file is listed if its difference is greater
// than the threshold: 0 takes the two differing mails and leaves out the unchanged one, -1 takes
// in all three, and 3 leaves out even the differing ones.
TEST_F(ControllerTest, TheCheckPassListsDifferingFilesByTheThreshold) {
    const solvane::testing::WindowMails mails = solvane::testing::WriteWindowMails(dir);
    Choose(dir.path(), false);
    struct Case {
        std::int32_t threshold;
        std::vector<std::u16string> results;
        std::u16string label;
    };
    const std::vector<Case> cases = {
        {0,
         {U(mails.byDate), U(mails.byReceived)},
         u"Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden."},
        {3, {}, u"Bei: 0 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden."},
        {-1,
         {U(mails.byDate), U(mails.byReceived), U(mails.unchanged)},
         u"Bei: 3 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden."},
    };
    // All passes run over one chosen list, so each has to drop the results before it: after the
    // two files of threshold 0, threshold 3 must leave none.
    for (const Case& c : cases) {
        view.threshold = c.threshold;
        Check();
        EXPECT_EQ(view.Results(), c.results) << c.threshold;
        EXPECT_EQ(view.labels[Label::Result], c.label) << c.threshold;
        // The pass writes this label itself: the folder choice spells it "Eml-Dateien", with the
        // same number.
        EXPECT_EQ(view.labels[Label::Total], u"EML-Dateien gesamt: 3");
        // The counter has to agree with the list shown, here 2, 0 and 3.
        EXPECT_EQ(controller.Counters().DifferingCount,
                  static_cast<std::int32_t>(c.results.size()));
        EXPECT_EQ(view.filling[1], 0);
        EXPECT_FALSE(view.barShown);
        EXPECT_TRUE(view.enabled[Input::ReportCommand]);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A pass over a list that was emptied by hand says so in a message; the report of the pass
// before spoke of results it cleared, so none is left to save.
TEST_F(ControllerTest, APassOverAnEmptyListSaysSo) {
    WriteWindowMails(dir);
    Choose(dir.path(), false);
    Check();
    ASSERT_TRUE(view.enabled[Input::ReportCommand]);
    view.Files().clear();
    Check();
    EXPECT_EQ(dialogs.messages,
              std::vector<std::u16string>{u"Sie haben keinen Ordner ausgewählt!"});
    EXPECT_FALSE(view.enabled[Input::ReportCommand]);
}

// While work runs, what feeds it and what would start other work is locked, the focus of a
// locked control goes to "Abbrechen", and the result label shows the progress; afterwards
// all is as before.
TEST_F(ControllerTest, WorkLocksTheInputsAndShowsProgressUntilItEnds) {
    WriteWindowMails(dir);
    Choose(dir.path(), false);
    view.labels[Label::Result] = u"vorher";
    // This button gets locked, so the focus has to move to Stop and come back at the end.
    view.focus = Focus::CheckButton;
    // Holds the worker with two of the three files done, so that the checks see a window in the
    // middle of its work.
    Gate gate(2);
    // Set before the click, so that the pass started there already calls it.
    controller.SetWorkerProbe(gate.Probe());
    controller.UeberpruefenButtonClick();
    EXPECT_TRUE(controller.IsWorking());
    // The file list is read on the window's thread before the worker starts.
    while (view.pumpMs == 0) controller.Pump();
    // From here on the worker stands still and nothing pumps, so the window can't change under the
    // checks below.
    gate.WaitHeld();
    for (const Input input : {Input::FolderButton, Input::CheckButton, Input::RestoreButton,
                              Input::Threshold, Input::UndoCommand, Input::ReportCommand}) {
        EXPECT_FALSE(view.enabled[input]) << static_cast<int>(input);
    }
    EXPECT_TRUE(view.readOnly[0]);
    EXPECT_TRUE(view.readOnly[1]);
    EXPECT_EQ(view.focus, Focus::Stop);
    EXPECT_TRUE(view.barShown);
    EXPECT_TRUE(view.working);
    // rfind with position 0 tests only the beginning; the progress text behind it isn't pinned.
    EXPECT_EQ(view.labels[Label::Result].rfind(u"Überprüfung läuft: ", 0), 0u)
        << NarrowName(view.labels[Label::Result]);
    // Has to come before RunUntilIdle: a worker still held would never finish, and the loop would
    // give up after a minute.
    gate.Release();
    view.RunUntilIdle(controller);
    EXPECT_TRUE(view.enabled[Input::FolderButton]);
    EXPECT_TRUE(view.enabled[Input::CheckButton]);
    EXPECT_TRUE(view.enabled[Input::Threshold]);
    EXPECT_FALSE(view.readOnly[0]);
    EXPECT_FALSE(view.readOnly[1]);
    // RestoreFocus goes back only to an unlocked control, so the button must have been enabled
    // again before that call.
    EXPECT_EQ(view.focus, Focus::CheckButton);
    EXPECT_FALSE(view.barShown);
    EXPECT_FALSE(view.working);
    EXPECT_EQ(view.workEnded, 2);  // the collection and the pass
    EXPECT_EQ(view.pumpMs, -1);
    EXPECT_EQ(view.labels[Label::Result],
              u"Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.");
}

// "Abbrechen", Esc and closing the window stop running work; only closing then closes it.
TEST_F(ControllerTest, StoppingWorkKeepsWhatWasDoneAndClosesOnlyWhenAsked) {
    WriteWindowMails(dir);
    Choose(dir.path(), false);
    enum class How { Abbrechen, Escape, Close };
    for (const How how : {How::Abbrechen, How::Escape, How::Close}) {
        // A new gate for each round, since a released one never holds again. Held after the first
        // of three files, the worker finds the stop before it takes the second, which makes the
        // count "1 von 3" below certain.
        Gate gate(1);
        controller.SetWorkerProbe(gate.Probe());
        controller.UeberpruefenButtonClick();
        while (view.pumpMs == 0) controller.Pump();
        gate.WaitHeld();
        switch (how) {
            case How::Abbrechen:
                controller.AbbrechenButtonClick();
                break;
            case How::Escape:
                controller.RequestStop();
                break;
            case How::Close:
                // Asking is itself the request: the answer is no while work runs, but the work is
                // stopped and the window closes once it has ended.
                EXPECT_FALSE(controller.MayClose());
                break;
        }
        // The label changes at once, while the worker is still held; the window stays open in all
        // three rounds until the work has ended.
        EXPECT_EQ(view.labels[Label::Result], u"Wird abgebrochen …");
        EXPECT_FALSE(view.closed);
        gate.Release();
        view.RunUntilIdle(controller);
        // The probe points to this round's gate, which is destroyed at the end of the round.
        controller.SetWorkerProbe({});
        EXPECT_EQ(view.closed, how == How::Close);
        EXPECT_EQ(view.labels[Label::Result],
                  u"Abgebrochen nach 1 von 3 Dateien: bei 1 EML-Dateien Unterschiede gefunden.");
        EXPECT_EQ(view.Results(), std::vector<std::u16string>{U(dir / "a-date.eml")});
        EXPECT_TRUE(view.enabled[Input::CheckButton]);
        // CloseWindow only sets the flag, so it is cleared by hand to judge each round alone.
        view.closed = false;
    }
}

// Idle, "Abbrechen", "Beenden" and the close box close the window at once.
TEST_F(ControllerTest, WithoutWorkTheWindowClosesAtOnce) {
    controller.AbbrechenButtonClick();
    EXPECT_TRUE(view.closed);
    // Cleared so that the next check can be met only by Beenden1Click.
    view.closed = false;
    controller.Beenden1Click();
    EXPECT_TRUE(view.closed);
    EXPECT_TRUE(controller.MayClose());
    controller.RequestStop();  // Esc without work does nothing
    EXPECT_FALSE(controller.IsWorking());
}

// An error that ends a command is shown, and the window goes on working.
TEST_F(ControllerTest, AnErrorEndsTheCommandAndTheWindowStaysUsable) {
    dialogs.failOnChoose = "Ordner nicht lesbar";
    controller.OrdnerWaehlenButtonClick();
    // Nothing was pumped: the error has to be shown by the time the click returns.
    EXPECT_EQ(dialogs.errors, std::vector<std::u16string>{u"Ordner nicht lesbar"});
    dialogs.failOnChoose.clear();
    WriteWindowMails(dir);
    Choose(dir.path(), false);
    EXPECT_EQ(view.Files().size(), 3u);
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

// The working folder of the process while it lives.
class InFolder {
  public:
    // The old folder is read before the body changes it. The working folder belongs to the whole
    // process, so it has to be put back for whatever runs next.
    explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(solvane::testing::PathOf(folder));
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    // A copy would put the old folder back a second time, at the end of its own life.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

// The start folder is the working folder the window was made in; the help is looked for
// there first, then beside the program the window names.
TEST_F(ControllerTest, TheHelpAndTheWebSiteGoToTheDesktop) {
    const std::string start = dir.MakeFolder("start");
    const std::u16string program = U(dir.MakeFolder("prefix/bin"));
    const std::u16string pdf = WholePath(U(start), u"Solvane-Hilfe.pdf");
    struct Case {
        const char* what;
        bool helpThere;
        bool desktopOpens;
        std::vector<ScriptedDialogs::Opened> opened;
        std::vector<std::u16string> messages;
    };
    // The cases share their folders: the first two put the help into the start folder, the third
    // takes it away. Its message has to name all three places in the order of the search, although
    // the documentation folder under the prefix was never made.
    const std::vector<Case> cases = {
        {"help found", true, true, {{true, pdf}}, {}},
        {"help found, no viewer",
         true,
         false,
         {{true, pdf}},
         {u"Die Hilfedatei \"" + pdf +
          u"\" ließ sich nicht öffnen. Ist ein Programm zum Anzeigen von PDF-Dateien "
          u"eingerichtet?"}},
        {"no help",
         false,
         true,
         {},
         {u"Die Hilfedatei \"Solvane-Hilfe.pdf\" wurde nicht gefunden. Gesucht in:\n" + U(start) +
          u"\n" + program + u"\n" + WholePath(program, DocFolderFromProgram())}},
    };
    for (const Case& c : cases) {
        if (c.helpThere) {
            dir.Write("start/Solvane-Hilfe.pdf", "%PDF");
        } else {
            // remove answers a missing file with false instead of throwing, so this case also
            // works without the ones before it.
            std::filesystem::remove(solvane::testing::PathOf(dir / "start/Solvane-Hilfe.pdf"));
        }
        // Made anew for each case: the fixture's controller had its FormCreate in another working
        // folder, and messages of one case must not show up in the next.
        ScriptedDialogs answers;
        answers.desktopOpens = c.desktopOpens;
        FakeView window;
        window.programFolder = program;
        MainController logic(window, answers);
        {
            // The block ends before the help is asked for, so the click runs in the old working
            // folder and finds the file only if FormCreate kept the start folder.
            const InFolder inStart(start);
            logic.FormCreate();
        }
        EXPECT_EQ(logic.StartFolder(), U(start) + kPlatformPaths.separator) << c.what;
        logic.Hilfedatei1Click();
        ASSERT_EQ(answers.opened.size(), c.opened.size()) << c.what;
        for (std::size_t i = 0; i < c.opened.size(); ++i) {
            EXPECT_EQ(answers.opened[i].file, c.opened[i].file) << c.what;
            EXPECT_EQ(answers.opened[i].target, c.opened[i].target) << c.what;
        }
        EXPECT_EQ(answers.messages, c.messages) << c.what;
    }
    // These rounds use the fixture's own dialogs, which the cases above never touched. The
    // messages are compared once after the loop, as only the round that can't open the site may
    // add one.
    for (const bool opens : {true, false}) {
        dialogs.desktopOpens = opens;
        // Emptied so that entry 0 is from this round.
        dialogs.opened.clear();
        controller.WebsitevonVelmora1Click();
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_FALSE(dialogs.opened[0].file);
        EXPECT_EQ(dialogs.opened[0].target, u"https://www.velmora.example/");
    }
    EXPECT_EQ(dialogs.messages,
              std::vector<std::u16string>{u"Die Website \"https://www.velmora.example/\" ließ sich "
                                          u"nicht öffnen. Ist ein Web-Browser eingerichtet?"});
    controller.infoClick();
    controller.infoClick();
    EXPECT_EQ(dialogs.aboutShown, 2);
}

}  // namespace
}  // namespace solvane::ui::testing
