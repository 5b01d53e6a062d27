// The one command map of both windows: each button, menu command and option reaches the
// handler of TMainForm that it names, and no other; a control that is no button runs nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeView.h"
#include "base/Text.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"
#include "ui/shared/MainController.h"
#include "ui/shared/MainControls.h"
#include "ui/shared/WindowCommands.h"

namespace solvane::ui::testing {
namespace {

using solvane::testing::TempDir;
namespace layout = ui::layout;

// A window just made, with its own journals and settings and a mail in its file list whose
// date differs, in which one command runs.
struct Window {
    Window() {
        controller.FormCreate();
        view.Files().push_back(
            WidenName(mails.Write("a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n")));
    }

    // Everything the window and the person saw, once the work the command started has ended.
    [[nodiscard]] std::vector<std::u16string> Seen() {
        view.RunUntilIdle(controller);
        std::vector<std::u16string> seen;
        for (const auto& [label, text] : view.labels) seen.push_back(text);
        for (const auto& list : view.lists) seen.push_back(std::u16string(list.size(), u'l'));
        for (const auto& [input, on] : view.enabled) seen.push_back(on ? u"on" : u"off");
        for (const auto& [option, on] : view.checked) seen.push_back(on ? u"checked" : u"-");
        seen.push_back(view.closed ? u"closed" : u"open");
        for (const ScriptedDialogs::Choice& choice : dialogs.choices) seen.push_back(choice.title);
        seen.insert(seen.end(), dialogs.questions.begin(), dialogs.questions.end());
        seen.insert(seen.end(), dialogs.messages.begin(), dialogs.messages.end());
        seen.insert(seen.end(), dialogs.errors.begin(), dialogs.errors.end());
        for (const ScriptedDialogs::Opened& opened : dialogs.opened) seen.push_back(opened.target);
        seen.push_back(dialogs.aboutShown > 0 ? u"about" : u"-");
        return seen;
    }

    TempDir mails;
    TempDir state;
    solvane::testing::JournalsIn journalsIn{state.path()};
    TempDir config;
    solvane::testing::SettingsIn settingsIn{config.path()};
    FakeView view;
    ScriptedDialogs dialogs;  // the folder chooser is cancelled
    MainController controller{view, dialogs};
};

TEST(WindowCommandsTest, EachCommandRunsTheHandlerItNames) {
    using Handler = std::function<void(MainController&)>;
    struct Case {
        WindowCommand command;
        Handler handler;    // none: nothing runs
        bool shows = true;  // the handler shows something in a window just made
    };
    const std::vector<Case> cases = {
        {layout::Control::OrdnerWaehlenButton, &MainController::OrdnerWaehlenButtonClick},
        {layout::Control::UeberpruefenButton, &MainController::UeberpruefenButtonClick},
        {layout::Control::DateiDatumAendernButton, &MainController::DateiDatumAendernButtonClick},
        {layout::Control::AbbrechenButton, &MainController::AbbrechenButtonClick},
        {layout::Command::Rueckgaengig1, &MainController::Rueckgaengig1Click},
        {layout::Command::BerichtSpeichern1, &MainController::BerichtSpeichern1Click, false},
        {layout::Command::Beenden1, &MainController::Beenden1Click},
        {layout::Command::Hilfedatei1, &MainController::Hilfedatei1Click},
        {layout::Command::info, &MainController::infoClick},
        {layout::Command::WebsitevonVelmora1, &MainController::WebsitevonVelmora1Click},
        {Option::DatumNachRfc5322,
         [](MainController& c) { c.OptionClick(Option::DatumNachRfc5322); }},
        {Option::MaildirOrdner, [](MainController& c) { c.OptionClick(Option::MaildirOrdner); }},
        {layout::Control::TntMemo1, {}, false},
        {layout::Control::SpinEdit1, {}, false},
        {layout::Control::HinweisLabel, {}, false},
    };
    std::size_t buttons = 0;
    for (const Case& c : cases) {
        if (const auto* control = std::get_if<layout::Control>(&c.command)) {
            if (layout::SpecOf(*control).kind == layout::Kind::Button) ++buttons;
        }
    }
    std::size_t tableButtons = 0;
    for (const layout::ControlSpec& spec : layout::kControls) {
        if (spec.kind == layout::Kind::Button) ++tableButtons;
    }
    ASSERT_EQ(buttons, tableButtons) << "a button of the table without a case here";
    ASSERT_EQ(cases.size(), tableButtons + layout::kCommandCount + kOptionCount + 3);

    const std::vector<std::u16string> untouched = Window().Seen();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Window byCommand;
        RunCommand(byCommand.controller, cases[i].command);
        Window byHandler;
        if (cases[i].handler) cases[i].handler(byHandler.controller);
        const std::vector<std::u16string> seen = byCommand.Seen();
        EXPECT_EQ(seen, byHandler.Seen());
        // A command that reached no handler, or one that should run none, is seen too.
        EXPECT_EQ(seen != untouched, cases[i].shows);
    }
}

}  // namespace
}  // namespace solvane::ui::testing
