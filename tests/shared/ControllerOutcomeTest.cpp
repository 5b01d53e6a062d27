// What the window says after a collection, a pass and an undo beside its counts: the mails
// left without a date and why, the files whose date could not be set and why (also in one
// box), and what the collection left out, in the words the command line uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeView.h"
#include "base/Text.h"
#include "tests/support/Fixtures.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMails.h"
#include "ui/shared/MainController.h"

namespace solvane::ui::testing {
namespace {

using solvane::testing::TempDir;

class OutcomeTest : public ::testing::Test {
  protected:
    OutcomeTest() : journals_(state_.path()) {
        (void)solvane::testing::WriteWindowMails(in_);
        in_.Write("d-ohne.eml", "Subject: ohne Datum\r\n\r\nHallo\r\n");
        in_.Write("e-falsch.eml", "Date: Tue, 45 Foo 2005 99:99:99 +0100\r\n\r\nHallo\r\n");
        controller.FormCreate();
    }
    void Choose() {
        dialogs.nextFolder = WidenName(in_.path());
        dialogs.answerYes = true;
        Run(&MainController::OrdnerWaehlenButtonClick);
    }
    void Run(void (MainController::*command)()) {
        (controller.*command)();
        view.RunUntilIdle(controller);
    }
    std::u16string Messages() { return view.labels[Label::Hint]; }

  private:
    TempDir state_;
    solvane::testing::JournalsIn journals_;

  protected:
    TempDir in_;
    TempDir out_;
    FakeView view;
    ScriptedDialogs dialogs;
    MainController controller{view, dialogs};
};

constexpr std::u16string_view kUndated =
    u"2 Mails ohne Datum (kein Datum gefunden: 1, Datum nicht lesbar: 1).";

TEST_F(OutcomeTest, AfterEachPassTheMailsWithoutADateAreCountedByReasonWithoutABox) {
    Choose();
    EXPECT_EQ(Messages(), u"");
    for (const auto pass : {&MainController::UeberpruefenButtonClick,
                            &MainController::DateiDatumAendernButtonClick}) {
        Run(pass);
        EXPECT_EQ(Messages(), kUndated);
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // A new folder choice clears what spoke of the last pass.
    dialogs.nextFolder = std::nullopt;
    Run(&MainController::OrdnerWaehlenButtonClick);
    EXPECT_EQ(Messages(), u"");
}

// A mail reached through a link that leads out of the chosen folder is never set: the line
// and one box at the end of the restore say so, with the reason the command line gives.
TEST_F(OutcomeTest, WhatARestoreCouldNotSetIsSaidByReasonAndInOneBox) {
    if (!solvane::testing::CanMakeLinks()) GTEST_SKIP() << "no links here";
    const std::string outside =
        out_.Write("f.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    solvane::testing::SetLocalMTime(outside, {2005, 3, 20, 10, 20, 30});
    solvane::testing::MakeLink(outside, in_ / "f-link.eml");
    Choose();
    Run(&MainController::DateiDatumAendernButtonClick);
    EXPECT_EQ(Messages(), std::u16string(kUndated) +
                              u"  Bei 1 EML-Dateien ließ sich das Datum nicht setzen: außerhalb "
                              u"des gewählten Ordners: 1.");
    EXPECT_EQ(dialogs.messages,
              std::vector<std::u16string>{u"Bei 1 EML-Dateien ließ sich das Datum nicht setzen:\n"
                                          u"außerhalb des gewählten Ordners: 1"});

    // The undo set back what the restore set, and has nothing of its own to tell.
    dialogs.messages.clear();
    dialogs.answerYes = true;
    Run(&MainController::Rueckgaengig1Click);
    EXPECT_EQ(Messages(), u"");
    EXPECT_TRUE(dialogs.messages.empty());
}

// What the collection left out is said after it and after each pass over its list.
TEST_F(OutcomeTest, WhatTheCollectionLeftOutIsSaidAfterItAndAfterEachPass) {
#ifdef _WIN32
    GTEST_SKIP() << "no line breaks in Windows names";
#else
    in_.Write("g\nzeile.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    Choose();
    EXPECT_EQ(Messages(), u"Nicht aufgenommen: 1 Name mit Zeilenumbruch.");
    Run(&MainController::UeberpruefenButtonClick);
    EXPECT_EQ(Messages(),
              std::u16string(kUndated) + u"  Nicht aufgenommen: 1 Name mit Zeilenumbruch.");
#endif
}

}  // namespace
}  // namespace solvane::ui::testing
