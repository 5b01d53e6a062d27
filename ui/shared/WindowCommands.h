// What a person asks of the main window, as both windows hand it to the controller: a click
// on one of the window's buttons, a menu command, or an option of "Optionen". Each toolkit
// only says which control or command it was; which handler of TMainForm answers is written
// here, once.
#pragma once

#include <variant>

#include "ui/shared/MainController.h"
#include "ui/shared/MainControls.h"
#include "ui/shared/MainView.h"

namespace solvane::ui {

using WindowCommand = std::variant<layout::Control, layout::Command, Option>;

// Runs the handler of TMainForm that `command` names (a button's: OrdnerWaehlenButtonClick
// and its kin; a menu command's: Rueckgaengig1Click and its kin; an option's: OptionClick).
// A control that is no button runs nothing.
void RunCommand(MainController& controller, WindowCommand command);

}  // namespace solvane::ui
