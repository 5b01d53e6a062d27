// The window in Maildir mode: a folder choice takes the mails of every Maildir folder without
// the sub-folder question, a restore asks before it removes Dovecot's caches of the old dates,
// and the undo removes them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeView.h"
#include "base/Text.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "passes/Journal.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"
#include "ui/shared/MainController.h"
#include "ui/shared/Settings.h"

namespace solvane::ui::testing {
namespace {

using solvane::testing::TempDir;

// Runs the window's logic in Maildir mode on a small mail store in a temporary folder, with a
// recording view and scripted answers. The constructor builds the store, switches the option on
// and chooses the folder, so each test starts with a filled list. Run calls one command and pumps
// the view until its work has ended; only then do the tests read the view, the recorded questions
// and the disk. Journals and settings go to temporary folders as well, so an undo finds just the
// restore made in the same test.
class MaildirTest : public ::testing::Test {
  protected:
    MaildirTest() {
        // The empty name is the top of the store, ".Sent/" a sub-folder: two folders with three
        // parts each, and a cache in both.
        for (const char* folder : {"", ".Sent/"}) {
            for (const char* part : {"cur", "new", "tmp"})
                dir.MakeFolder(std::string(folder) + part);
            dir.Write(std::string(folder) + "dovecot.index.cache", "cache");
        }
        // 24 * 30 hours put the file times 30 days past kMailDate, so a restore has something to
        // change and the undo a distinct time to bring back.
        late = solvane::testing::HoursAfter(solvane::testing::kMailDate, 24 * 30);
        inbox =
            WriteSampleMail(dir, "cur/1.host,S=100:2,S", solvane::testing::SampleKind::Date, late);
        sent = WriteSampleMail(dir, ".Sent/new/2.host", solvane::testing::SampleKind::Date, late);
        (void)WriteSampleMail(dir, "tmp/3.host", solvane::testing::SampleKind::Date, late);
        // The click follows FormCreate, which reads the stored options, and precedes the folder
        // choice, because the mode decides which files are collected.
        controller.FormCreate();
        controller.OptionClick(Option::MaildirOrdner);
        dialogs.nextFolder = WidenName(dir.path());
        Run(&MainController::OrdnerWaehlenButtonClick);
    }
    void Run(void (MainController::*command)()) {
        (controller.*command)();
        view.RunUntilIdle(controller);
    }
    [[nodiscard]] std::string Cache(const char* folder) const {
        return dir / (std::string(folder) + "dovecot.index.cache");
    }

    TempDir state;
    solvane::testing::JournalsIn journalsIn{state.path()};
    TempDir config;  // the settings file the option is kept in
    solvane::testing::SettingsIn settingsIn{config.path()};
    TempDir dir;
    CivilDateTime late{};
    std::string inbox, sent;
    FakeView view;
    ScriptedDialogs dialogs;
    // Built from the view and the dialogs, so it is declared after them and destroyed before them.
    MainController controller{view, dialogs};
};

TEST_F(MaildirTest, TheFolderChoiceTakesEveryMaildirFolderWithoutAsking) {
    EXPECT_TRUE(view.checked.at(Option::MaildirOrdner));
    EXPECT_TRUE(ParseSettings(*os::ReadWholeFile(SettingsPath())).On(Option::MaildirOrdner));
    EXPECT_TRUE(dialogs.questions.empty());
    // The mail in tmp/ is left out. ".Sent/new/2.host" comes before "cur/1.host,S=100:2,S" since
    // '.' sorts before 'c'.
    EXPECT_EQ(view.Files(), (std::vector<std::u16string>{WidenName(sent), WidenName(inbox)}));
    const TempDir empty;
    dialogs.nextFolder = WidenName(empty.path());
    Run(&MainController::OrdnerWaehlenButtonClick);
    // The notice takes the place of the two mails as the list's single line.
    EXPECT_EQ(view.Files(), (std::vector<std::u16string>{
                                u"Es befinden sich keine Mails in Maildir-Ordnern (cur/, new/) im "
                                u"angegebenen Ordner!"}));
}

TEST_F(MaildirTest, ARestoreAsksBeforeItRemovesTheCachesAndNoKeepsThem) {
    dialogs.answerYes = false;
    Run(&MainController::DateiDatumAendernButtonClick);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    const std::u16string& question = dialogs.questions[0];
    EXPECT_NE(question.find(u"Sie liegt in 2 Ordnern:"), std::u16string::npos)
        << NarrowName(question);
    EXPECT_NE(question.find(WidenName(Cache(""))), std::u16string::npos);
    EXPECT_NE(question.find(WidenName(Cache(".Sent/"))), std::u16string::npos);
    EXPECT_TRUE(os::Exists(Cache("")));
    EXPECT_TRUE(os::Exists(Cache(".Sent/")));
    // With the caches kept there is no removal to report, so no box appears.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MaildirTest, YesRemovesThemJournaledAndTheUndoRemovesThemAgain) {
    dialogs.answerYes = true;
    Run(&MainController::DateiDatumAendernButtonClick);
    EXPECT_FALSE(os::Exists(Cache("")));
    EXPECT_FALSE(os::Exists(Cache(".Sent/")));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], u"Dovecots Cache entfernt: 2 Dateien.");
    // The journal folder belongs to this test alone, so the single entry must come from the
    // restore above.
    const std::vector<std::string> journals = ListJournals(os::JournalFolder());
    ASSERT_EQ(journals.size(), 1u);
    const auto journal = ParseJournal(*os::ReadWholeFile(journals[0]));
    ASSERT_TRUE(journal);
    // Full paths are recorded, the sub-folder's cache first; the undo below has to remove files at
    // these same two places.
    EXPECT_EQ(journal->removed, (std::vector<std::string>{Cache(".Sent/"), Cache("")}));

    // Dovecot builds them again from the restored dates; the undo removes them once more.
    dir.Write("dovecot.index.cache", "new cache");
    dir.Write(".Sent/dovecot.index.cache", "new cache");
    Run(&MainController::Rueckgaengig1Click);
    // Back at the 30 days later time set by the constructor, not at the mail's own date.
    EXPECT_EQ(solvane::testing::ModifiedSeconds(inbox), solvane::testing::LocalSeconds(late));
    EXPECT_FALSE(os::Exists(Cache("")));
    EXPECT_FALSE(os::Exists(Cache(".Sent/")));
    EXPECT_EQ(dialogs.messages.back(), u"Dovecots Cache entfernt: 2 Dateien.");
}

// Maildir files end their lines with a bare LF; the moment the Date field names counts.
TEST_F(MaildirTest, MailsAreDatedByTheRfc5322Rules) {
    const std::string lf =
        dir.Write("new/4.host", "Date: Tue, 15 Mar 2005 10:20:30 +0200\n\nHallo\n");
    // The constructor's list was made before new/4.host existed, so the folder is chosen again;
    // nextFolder still names it.
    Run(&MainController::OrdnerWaehlenButtonClick);
    // "No" only spares the caches: the mail's file time is still set, as the check below shows.
    dialogs.answerYes = false;
    Run(&MainController::DateiDatumAendernButtonClick);
    EXPECT_EQ(solvane::testing::ModifiedSeconds(lf), 1110874830);  // 2005-03-15 08:20:30 UTC
}

TEST_F(MaildirTest, OutsideMaildirModeNothingIsAskedOfTheCaches) {
    // A second click switches the option off again, after the constructor had switched it on.
    controller.OptionClick(Option::MaildirOrdner);
    dialogs.answerYes = true;
    // Outside this mode the collection goes by the .eml name, which the store's own mails lack;
    // this one gives the restore a file to work on.
    dir.Write("a.eml", solvane::testing::SampleMailBytes(solvane::testing::SampleKind::Date));
    Run(&MainController::OrdnerWaehlenButtonClick);  // asks the sub-folder question
    Run(&MainController::DateiDatumAendernButtonClick);
    // The one question is the folder choice's; the restore added none, although the answer would
    // have been yes.
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(os::Exists(Cache("")));
}

}  // namespace
}  // namespace solvane::ui::testing
