// The menu "Optionen": an option kept in the settings file, read when the window is made; the
// RFC 5322 rules in a pass; and the hint after a pass with the classic rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FakeView.h"
#include "base/Text.h"
#include "os/OutputFile.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/ProviderMails.h"
#include "tests/support/TempDir.h"
#include "ui/shared/MainController.h"
#include "ui/shared/Settings.h"

namespace solvane::ui::testing {
namespace {

using solvane::testing::TempDir;

// Checks how the option for the RFC 5322 rules is stored, read back and applied, using two mails
// that the classic rules cannot date. The fixture only writes the mails and prepares its folders;
// a test calls FormCreate itself, then chooses the folder if it needs a list. A click on the
// option changes both the settings file and the passes that follow, without a new folder choice.
// The parser of the settings text is also tested on its own, without a window.
class OptionsTest : public ::testing::Test {
  protected:
    OptionsTest() {
        // Neither mail's own date matches this file time, so both count as differing once the RFC
        // 5322 rules can date them.
        const solvane::CivilDateTime later{2023, 9, 22, 19, 36, 33};
        solvane::testing::SetLocalMTime(dir.Write("gmail.eml", solvane::testing::GmailMail()),
                                        later);
        solvane::testing::SetLocalMTime(
            dir.Write("outlook.eml", solvane::testing::OutlookMailWithoutDate()), later);
    }
    void Run(void (MainController::*command)()) {
        (controller.*command)();
        view.RunUntilIdle(controller);
    }
    void ChooseFolder() {
        dialogs.nextFolder = WidenName(dir.path());
        Run(&MainController::OrdnerWaehlenButtonClick);
    }

    TempDir state;
    solvane::testing::JournalsIn journalsIn{state.path()};
    // The settings file in a folder of its own: other tests' windows read the shared one.
    TempDir config;
    solvane::testing::SettingsIn settingsIn{config.path()};
    TempDir dir;
    FakeView view;
    ScriptedDialogs dialogs;
    MainController controller{view, dialogs};
};

TEST_F(OptionsTest, TheChoiceIsKeptInTheSettingsFileAndReadWhenTheWindowIsMade) {
    controller.FormCreate();
    EXPECT_FALSE(view.checked.at(Option::DatumNachRfc5322));
    controller.OptionClick(Option::DatumNachRfc5322);
    EXPECT_TRUE(view.checked.at(Option::DatumNachRfc5322));
    // The whole file is written on a click: the header line, then a line for both options,
    // including the one not touched.
    EXPECT_EQ(os::ReadWholeFile(SettingsPath()), "solvane-settings 1\nrfc5322 on\nmaildir off\n");

    // A second window over the same settings file, with a view of its own, so its check mark can
    // only come from what was stored.
    FakeView again;
    MainController next{again, dialogs};
    next.FormCreate();
    EXPECT_TRUE(again.checked.at(Option::DatumNachRfc5322));
    EXPECT_TRUE(next.CurrentOptions().On(Option::DatumNachRfc5322));
    // The click flips the value that was read: on becomes off. Had the window started with off,
    // the file would now say on.
    next.OptionClick(Option::DatumNachRfc5322);
    EXPECT_EQ(os::ReadWholeFile(SettingsPath()), "solvane-settings 1\nrfc5322 off\nmaildir off\n");
}

TEST(Settings, ReadWhatTheyNameAndNothingElse) {
    EXPECT_TRUE(ParseSettings("solvane-settings 1\nrfc5322 on\nmaildir off\n")
                    .On(Option::DatumNachRfc5322));
    // Windows line ends, an unknown line and a missing last line break do not keep the option from
    // being read.
    EXPECT_TRUE(
        ParseSettings("solvane-settings 1\r\nx y\r\nrfc5322 on").On(Option::DatumNachRfc5322));
    // Each of these leaves the option off: no text, no header, another number in the header, a
    // value other than "on", and the option named twice with different values.
    for (const std::string_view text :
         {"", "rfc5322 on\n", "solvane-settings 2\nrfc5322 on\n", "solvane-settings 1\nrfc5322 1\n",
          "solvane-settings 1\nrfc5322 on\nrfc5322 off\n"}) {
        EXPECT_FALSE(ParseSettings(text).On(Option::DatumNachRfc5322)) << text;
    }
}

TEST_F(OptionsTest, APassWithTheClassicRulesHintsAtTheMailsTheOthersWouldDate) {
    controller.FormCreate();
    ChooseFolder();
    Run(&MainController::UeberpruefenButtonClick);
    // Mails without a date cannot differ from one, so the result list stays empty while the total
    // still counts both.
    EXPECT_TRUE(view.Results().empty());
    EXPECT_EQ(view.labels[Label::Total], u"EML-Dateien gesamt: 2");
    EXPECT_EQ(view.labels[Label::Hint],
              u"2 Mails ohne Datum (kein Datum gefunden: 2); nach RFC 5322 (Menü „Optionen“) "
              u"ließen sich 2 davon datieren.");
    EXPECT_TRUE(dialogs.messages.empty());

    // The list stays as it is; only the rules change, and the same two files now get dates.
    controller.OptionClick(Option::DatumNachRfc5322);
    Run(&MainController::UeberpruefenButtonClick);
    EXPECT_EQ(view.Results().size(), 2U);
    // No mail is left undated, so the earlier hint has to go.
    EXPECT_EQ(view.labels[Label::Hint], u"");

    // A folder choice takes the hint away with the results it spoke of.
    controller.OptionClick(Option::DatumNachRfc5322);
    Run(&MainController::UeberpruefenButtonClick);
    // Makes sure there is a hint again, otherwise the check after the folder choice would prove
    // nothing.
    EXPECT_NE(view.labels[Label::Hint], u"");
    ChooseFolder();
    EXPECT_EQ(view.labels[Label::Hint], u"");
}

}  // namespace
}  // namespace solvane::ui::testing
