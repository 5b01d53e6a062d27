// Starts the window and runs until it is closed.
#include <QApplication>

#include "ui/qt/Startup.h"

int main(int argc, char** argv) {
    solvane::qt::PrepareProcess();
    QApplication app(argc, argv);
    return solvane::qt::RunProgram(app);
}
