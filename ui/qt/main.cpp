// Starts the window and runs until it is closed.
#include <QApplication>

#include "ui/qt/Startup.h"
#include "ui/shared/WindowProcess.h"

int main(int argc, char** argv) {
    solvane::ui::PrepareWindowProcess();
    QApplication app(argc, argv);
    return solvane::qt::RunProgram(app);
}
