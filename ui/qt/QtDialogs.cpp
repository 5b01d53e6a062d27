#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/qt/Dialogs.h"
#include "ui/qt/FolderChooser.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const QString& title,
                                     const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, title, QString(), QMessageBox::NoButton);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);  // paths may hold '<' and '&'
    box->setText(text);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeConfirmBox(const QString& text) {
    auto box = MakeBox(QMessageBox::Question, ToQString(ui::texts::kConfirmTitle), text);
    QPushButton* yes = box->addButton(ToQString(ui::texts::kYesButton), QMessageBox::YesRole);
    QPushButton* no = box->addButton(ToQString(ui::texts::kNoButton), QMessageBox::NoRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    return box;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text) {
    auto box = MakeBox(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), text);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text) {
    auto box = MakeBox(QMessageBox::Critical, QString::fromLatin1(kAppTitle), text);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

bool QtDialogs::ChooseFolder(const QString& title, const QString& root, QString& folder) {
    return BrowseForFolder(owner_, title, root, folder, /*editBox=*/true,
                           /*includeFiles=*/false, /*newFolderButton=*/false);
}

bool QtDialogs::Confirm(const QString& text) {
    const auto box = MakeConfirmBox(text);
    box->exec();
    // Only the yes button counts; Esc and the close box give the escape button, No.
    return box->clickedButton() == box->defaultButton();
}

void QtDialogs::Message(const QString& text) {
    MakeMessageBox(text)->exec();
}

void QtDialogs::Error(const QString& text) {
    MakeErrorBox(text)->exec();
}

int QtDialogs::ExecModal(QDialog& dialog) {
    return dialog.exec();
}

bool QtDialogs::OpenExternal(const QUrl& url) {
    // Starts the associated program detached (on Linux through xdg-open); false when none
    // could be started.
    return QDesktopServices::openUrl(url);
}

}  // namespace solvane::qt
