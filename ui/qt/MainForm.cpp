#include "ui/qt/MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QUrl>
#include <exception>

#include "engine/Text.h"
#include "files/Folders.h"
#include "files/MailFileCollection.h"
#include "ui/qt/AppIcon.h"
#include "ui/qt/HelpFile.h"
#include "ui/qt/MainFormWork.h"
#include "ui/qt/SpinEdit.h"
#include "ui/qt/WorkTexts.h"
#include "ui/qt/info/AboutBox.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

QString WebsiteNotOpenedText() {
    return ToQString(ui::texts::WebsiteNotOpenedText());
}

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ToQString(ui::texts::kWindowTitle));
    setWindowIcon(AppIcon());
    CreateControls();
    CreateMenus();
    CreateWorkControls();
    SetTabOrder();
    ConnectHandlers();
    PlaceOnScreen();
    FormCreate();
}

void TMainForm::ConnectHandlers() {
    auto hook = [this](QPushButton* button, void (TMainForm::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded(handler); });
    };
    hook(OrdnerWaehlenButton, &TMainForm::OrdnerWaehlenButtonClick);
    hook(UeberpruefenButton, &TMainForm::UeberpruefenButtonClick);
    hook(DateiDatumAendernButton, &TMainForm::DateiDatumAendernButtonClick);
    hook(AbbrechenButton, &TMainForm::AbbrechenButtonClick);
    auto hookMenu = [this](QAction* action, void (TMainForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    };
    hookMenu(Beenden1, &TMainForm::Beenden1Click);
    hookMenu(Hilfedatei1, &TMainForm::Hilfedatei1Click);
    hookMenu(info, &TMainForm::infoClick);
    hookMenu(WebsitevonVelmora1, &TMainForm::WebsitevonVelmora1Click);
    // The keys of the desktop the window was drawn for: F10 opens the menu bar at its first
    // menu, F1 the help. The menu shows neither, so its captions stay as they are.
    menuKey_ = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey_, &QShortcut::activated, this,
            [this] { MainMenu1->setActiveAction(Datei1->menuAction()); });
    helpKey_ = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey_, &QShortcut::activated, Hilfedatei1, &QAction::trigger);
}

// Qt's event loop must not see an exception; one that ends a command is shown here, and
// the window goes on taking input.
void TMainForm::Guarded(void (TMainForm::*handler)()) {
    try {
        (this->*handler)();
    } catch (...) {
        ShowFailure(std::current_exception());
    }
}

// The start folder is the first place the help file is looked for: the working folder the
// program was started in, not the program's own folder.
void TMainForm::FormCreate() {
    startFolder_ = ToQString(CurrentFolder());
    if (!startFolder_.isEmpty() && !startFolder_.endsWith(u'/')) {
        startFolder_ += u'/';
    }
}

void TMainForm::SetPassButtonsEnabled(bool enabled) {
    UeberpruefenButton->setEnabled(enabled);
    DateiDatumAendernButton->setEnabled(enabled);
}

void TMainForm::OrdnerWaehlenButtonClick() {
    TntMemo2->Clear();
    SetLabelText(*ErgebnisNachDatumsetzenLabel, QString());
    counters_ = PassCounters{};
    browseRoot_ = ToQString(ui::texts::kBrowseRoot);
    if (!dialogs_.ChooseFolder(ToQString(ui::texts::kChooserTitle), browseRoot_, selectedFolder_)) {
        return;
    }
    const bool recurse = dialogs_.Confirm(ToQString(ui::texts::kSubfolderQuestion));
    StartCollection(selectedFolder_, recurse);
}

// The rest of the folder choice, once the collection has ended.
void TMainForm::FinishCollection(Work& work) {
    if (work.label) {
        SetLabelText(*AusgewaehlterOrdnerLabel, ToQString(*work.label));
    }
    const std::size_t found = TntMemo1->LineCount();
    counters_.TotalCount = static_cast<std::int32_t>(found);
    const ui::CollectionEnd end = ui::EndOfCollection(found, work.target->Stopped());
    if (end.addNoMailFilesLine) TntMemo1->Add(ToQString(kNoMailFilesText));
    SetPassButtonsEnabled(end.passButtonsEnabled);
    if (end.totalLabel) SetLabelText(*AnzahlEmlDateienLabel, ToQString(*end.totalLabel));
    SetLabelText(*ErgebnisNachDatumsetzenLabel, ToQString(end.resultLabel));
}

void TMainForm::UeberpruefenButtonClick() {
    StartPass(PassKind::Check);
}

void TMainForm::DateiDatumAendernButtonClick() {
    StartPass(PassKind::Restore);
}

// While work runs, "Abbrechen" stops it; otherwise it closes the window.
void TMainForm::AbbrechenButtonClick() {
    if (IsWorking()) {
        RequestStop();
        return;
    }
    close();
}

// Closing the window while work runs stops the work first; the window closes once it has
// ended.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (IsWorking()) {
        closeWhenDone_ = true;
        RequestStop();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::Beenden1Click() {
    close();
}

void TMainForm::Hilfedatei1Click() {
    const QStringList candidates =
        HelpFileCandidates(startFolder_, QCoreApplication::applicationDirPath());
    const std::optional<QString> help = FindHelpFile(candidates);
    if (!help) {
        dialogs_.Message(HelpNotFoundText(candidates));
        return;
    }
    if (!dialogs_.OpenExternal(QUrl::fromLocalFile(*help))) {
        dialogs_.Message(HelpNotOpenedText(*help));
    }
}

void TMainForm::infoClick() {
    if (aboutBox_ != nullptr) {
        dialogs_.ExecModal(*aboutBox_);
    }
}

void TMainForm::WebsitevonVelmora1Click() {
    if (!dialogs_.OpenExternal(QUrl(ToQString(ui::texts::kPublisherAddress)))) {
        dialogs_.Message(WebsiteNotOpenedText());
    }
}

}  // namespace solvane::qt
