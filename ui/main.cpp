// Starts the window and runs until it is closed.
#include <QApplication>

#include "ui/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return solvane::ui::RunProgram(app);
}
