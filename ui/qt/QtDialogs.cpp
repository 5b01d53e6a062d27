#include "ui/qt/QtDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "ui/qt/FolderChooser.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const QString& title,
                                     const QString& text) {
    // Built with an empty text so that the plain format is in force before the real text arrives.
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
    // Enter answers yes. `Confirm` recognises a yes by comparing the clicked button with this
    // default, so moving the default to `no` would invert its answer.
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

bool QtDialogs::ChooseFolder(std::u16string_view title, std::u16string_view root,
                             std::u16string& folder) {
    // Carries the preselection in and the choice out.
    QString chosen = ToQString(folder);
    const bool confirmed =
        BrowseForFolder(owner_, ToQString(title), ToQString(root), chosen, ui::kFolderChooser);
    // The chooser empties a preselection that names no folder any more, also when cancelled.
    folder = chosen.toStdU16String();
    return confirmed;
}

std::optional<std::u16string> QtDialogs::ChooseReportFile(std::u16string_view title,
                                                          std::u16string_view name) {
    // The suggested name goes in as the dialog's directory argument; Qt preselects the file name
    // it finds there.
    QFileDialog dialog(owner_, ToQString(title), ToQString(name),
                       ToQString(ui::texts::kReportFilterCaption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
    // Added only to a typed name that has no suffix.
    dialog.setDefaultSuffix(ToQString(ui::texts::kReportExtension));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdU16String();
}

bool QtDialogs::Confirm(std::u16string_view text) {
    const auto box = MakeConfirmBox(ToQString(text));
    box->exec();
    // Only the yes button counts; Esc and the close box give the escape button, No.
    return box->clickedButton() == box->defaultButton();
}

void QtDialogs::Message(std::u16string_view text) {
    // The temporary owner lives until the end of the statement, so the box outlasts its own
    // `exec()`.
    MakeMessageBox(ToQString(text))->exec();
}

void QtDialogs::Error(std::u16string_view text) {
    MakeErrorBox(ToQString(text))->exec();
}

void QtDialogs::ShowAbout() {
    if (about_ != nullptr) about_->exec();
}

// How long the desktop's opener is given to say that no program takes the file. xdg-open
// hands the file on and ends at once where the desktop has an opener of its own, and ends
// with a failure at once where no program is set up for the file; where it runs the program
// itself, it is still running by then, and the program has the file.
constexpr int kOpenerVerdictMs = 3000;

// Opens the file with its associated program through xdg-open, whose exit status says
// whether a program took it (Qt's own way only says whether xdg-open started); without
// xdg-open, through Qt's other ways. False when no program could open the file.
bool QtDialogs::OpenFile(std::u16string_view path) {
    auto opener = std::make_unique<QProcess>();
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({ToQString(path)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start();
    if (!opener->waitForStarted()) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
    }
    if (opener->waitForFinished(kOpenerVerdictMs)) {
        return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    }
    QProcess* running = opener.release();  // ends with the program it runs
    running->setParent(QCoreApplication::instance());
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    return true;
}

bool QtDialogs::OpenAddress(std::u16string_view address) {
    return QDesktopServices::openUrl(QUrl(ToQString(address)));
}

}  // namespace solvane::qt
