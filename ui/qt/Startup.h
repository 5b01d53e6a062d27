// Start-up of the program, shared by main() and the screenshot tool.
#pragma once

class QApplication;

namespace solvane::qt {

// Application name, icon, and Qt's own texts (file dialog, standard buttons) in German
// where Qt's German translation is installed.
void PrepareApplication(QApplication& app);

// Creates the main window and the hidden about box and runs the event loop until the main
// window closes; returns the loop's exit code.
int RunProgram(QApplication& app);

}  // namespace solvane::qt
