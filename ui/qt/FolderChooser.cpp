#include "ui/qt/FolderChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

#include "base/Text.h"
#include "files/Folders.h"

namespace solvane::qt {

namespace {

bool NamesFolder(const QString& path) {
    return !path.isEmpty() && IsFolder(path.toStdU16String());
}

// Hides a part of Qt's own dialog by the object name its form gives it.
template <typename Widget>
void HideChild(QFileDialog& dialog, const char* name) {
    if (auto* child = dialog.findChild<Widget*>(QString::fromLatin1(name))) {
        child->hide();
    }
}

void Preselect(QFileDialog& dialog, const QString& top, const QString& folder) {
    if (folder.isEmpty()) {
        dialog.setDirectory(top);
        return;
    }
    const QFileInfo info(folder);
    if (info.isRoot()) {
        dialog.setDirectory(folder);
        return;
    }
    // Opens the folder's parent with the folder selected and its name in the edit field,
    // so that confirming at once gives the previous choice again.
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.absoluteFilePath());
}

}  // namespace

QString ResolveBrowseRoot(const QString& root) {
    if (!QDir::isAbsolutePath(root) || !NamesFolder(root)) {
        return QStringLiteral("/");
    }
    return QDir::cleanPath(root);
}

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& title,
                                              const QString& root, const QString& folder,
                                              const ui::ChooserOptions& options) {
    auto dialog = std::make_unique<QFileDialog>(owner, title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::ShowDirsOnly, !options.includeFiles);
    // Read-only also takes rename and delete out of the dialog's context menu: choosing a
    // folder must not change the file system.
    dialog->setOption(QFileDialog::ReadOnly, !options.newFolderButton);
    if (!options.newFolderButton) {
        HideChild<QToolButton>(*dialog, "newFolderButton");
    }
    if (!options.editBox) {
        HideChild<QLineEdit>(*dialog, "fileNameEdit");
        HideChild<QLabel>(*dialog, "fileNameLabel");
    }
    const QString top = ResolveBrowseRoot(root);
    dialog->setSidebarUrls({QUrl::fromLocalFile(top), QUrl::fromLocalFile(QDir::homePath())});
    Preselect(*dialog, top, folder);
    return dialog;
}

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& root, QString& folder,
                     const ui::ChooserOptions& options) {
    if (!NamesFolder(folder)) {
        folder.clear();
    }
    auto dialog = MakeFolderDialog(owner, title, root, folder, options);
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    folder = QDir::cleanPath(chosen.first());
    return true;
}

}  // namespace solvane::qt
