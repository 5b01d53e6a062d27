// The folder chooser: the shell's folder dialog (SHBrowseForFolderW).
#pragma once

#include <windows.h>

#include <string>

#include "ui/shared/Dialogs.h"

namespace solvane::win32 {

// The flags of the dialog request: only file-system folders, the resizable new-style dialog,
// and as asked an edit field, files in the tree and no new-folder button. With the window's
// options (ui::kFolderChooser: edit field, no files, no new-folder button) they are 0x0251.
[[nodiscard]] UINT BrowseFlags(const ui::ChooserOptions& options);

// The dialog's notification routine: once the dialog has set itself up, it selects the
// previous folder (`previous`, a wide text, or 0 for none). Always 0.
int CALLBACK BrowseCallback(HWND dialog, UINT notification, LPARAM data, LPARAM previous);

// Shows the dialog, modal for every window of the program, and waits for it. On entry
// `folder` is the previous choice; it is emptied first when it no longer names a folder. The
// tree starts at `root` where that exists and parses ("d:" on a machine with a drive D), at
// the desktop otherwise. True, with `folder` set to the confirmed folder's full path, when
// the user confirms: a whole path typed into the edit field that names a folder, or else
// the folder selected in the tree; false, with `folder` as emptied or not, when the user
// cancels.
bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                     std::wstring& folder, const ui::ChooserOptions& options);

}  // namespace solvane::win32
