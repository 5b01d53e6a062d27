// The folder chooser: Qt's own folder dialog, the same on every desktop.
#pragma once

#include <QString>
#include <memory>

#include "ui/shared/Dialogs.h"

class QFileDialog;
class QWidget;

namespace solvane::qt {

// The folder the dialog's tree starts at: `root` when it is an absolute path naming an
// existing folder, the top of the file system ("/") otherwise. A drive text such as "d:"
// is no absolute path here, so it gives the top.
[[nodiscard]] QString ResolveBrowseRoot(const QString& root);

// Builds the dialog, application-modal and not yet shown: folders only (files too when
// `options.includeFiles`), an edit field for typing a path when `options.editBox`, a button
// for new folders only when `options.newFolderButton`. `folder`, when it is not empty, is
// preselected; the caller has checked that it still names a folder.
[[nodiscard]] std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& title,
                                                            const QString& root,
                                                            const QString& folder,
                                                            const ui::ChooserOptions& options);

// Shows the folder dialog and waits for it. On entry `folder` is the previous choice; it is
// emptied first when it no longer names a folder. True, with `folder` set to the confirmed
// folder's full path (no trailing "/" except for "/" itself), when the user confirms; false,
// with `folder` as emptied or not, when the user cancels.
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& root, QString& folder,
                     const ui::ChooserOptions& options);

}  // namespace solvane::qt
