#include "ui/qt/MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include "ui/qt/AppIcon.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

TMainForm::TMainForm(ui::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), controller_(*this, dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ToQString(ui::texts::kWindowTitle));
    setWindowIcon(AppIcon());
    CreateControls();
    CreateMenus();
    CreateWorkControls();
    SetTabOrder();
    ConnectKeys();
    PlaceOnScreen();
    controller_.FormCreate();
}

TMainForm::~TMainForm() = default;

// The buttons and menu commands are connected as they are made (ui::RunCommand); here the
// keys.
void TMainForm::ConnectKeys() {
    // The keys of the desktop the window was drawn for: F10 opens the menu bar at its first
    // menu, F1 the help. The menu shows neither, so its captions stay as they are.
    menuKey_ = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey_, &QShortcut::activated, this,
            [this] { MainMenu1->setActiveAction(Datei1->menuAction()); });
    helpKey_ = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey_, &QShortcut::activated, Hilfedatei1, &QAction::trigger);
}

QString TMainForm::SelectedFolder() const {
    return ToQString(controller_.SelectedFolder());
}

// Closing the window while work runs stops the work first; the window closes once it has
// ended.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (!controller_.MayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace solvane::qt
