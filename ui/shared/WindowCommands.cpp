/*
 * Maps each kind of window command to a member function of the controller and calls it. Buttons
 * are searched in a table of pairs, menu commands index an array by their enum value, and an
 * option is passed on as an argument.
 */
#include "ui/shared/WindowCommands.h"

#include <array>
#include <cstddef>

namespace solvane::ui {

namespace {

using Handler = void (MainController::*)();

struct ButtonHandler {
    layout::Control button;
    Handler handler;
};
// The buttons of the window, each with its handler.
constexpr std::array<ButtonHandler, 4> kButtonHandlers{{
    {layout::Control::OrdnerWaehlenButton, &MainController::OrdnerWaehlenButtonClick},
    {layout::Control::UeberpruefenButton, &MainController::UeberpruefenButtonClick},
    {layout::Control::DateiDatumAendernButton, &MainController::DateiDatumAendernButtonClick},
    {layout::Control::AbbrechenButton, &MainController::AbbrechenButtonClick},
}};

// The menu commands' handlers, in the order of layout::Command.
constexpr std::array<Handler, layout::kCommandCount> kCommandHandlers{
    &MainController::Rueckgaengig1Click, &MainController::BerichtSpeichern1Click,
    &MainController::Beenden1Click,      &MainController::Hilfedatei1Click,
    &MainController::infoClick,          &MainController::WebsitevonVelmora1Click};
// Holds only while this command is the last one and the array has exactly one place for each. It
// can't notice two earlier handlers swapped, so their order must be kept by hand to match the
// enum.
static_assert(static_cast<std::size_t>(layout::Command::WebsitevonVelmora1) + 1 ==
              kCommandHandlers.size());

Handler HandlerOf(layout::Control control) {
    for (const ButtonHandler& button : kButtonHandlers) {
        if (button.button == control) return button.handler;
    }
    // Null stands for a control that isn't in the button table; RunCommand tests for it before the
    // call.
    return nullptr;
}

}  // namespace

void RunCommand(MainController& controller, WindowCommand command) {
    if (const auto* control = std::get_if<layout::Control>(&command)) {
        if (const Handler handler = HandlerOf(*control)) (controller.*handler)();
    } else if (const auto* menu = std::get_if<layout::Command>(&command)) {
        (controller.*kCommandHandlers[static_cast<std::size_t>(*menu)])();
    } else {
        // Only the third alternative is left here, so std::get can't throw.
        controller.OptionClick(std::get<Option>(command));
    }
}

}  // namespace solvane::ui
