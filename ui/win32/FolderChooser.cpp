#include "ui/win32/FolderChooser.h"

#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include <array>
#include <memory>
#include <vector>

namespace solvane::win32 {

namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program's windows of this thread that take input now: the dialog is modal for all of
// them, and they take it again afterwards, those that still exist.
class ModalBracket {
  public:
    ModalBracket() {
        EnumThreadWindows(GetCurrentThreadId(), &Note, reinterpret_cast<LPARAM>(&disabled_));
        for (HWND window : disabled_) EnableWindow(window, FALSE);
    }
    ~ModalBracket() {
        for (HWND window : disabled_) {
            if (IsWindow(window)) EnableWindow(window, TRUE);
        }
    }
    ModalBracket(const ModalBracket&) = delete;
    ModalBracket& operator=(const ModalBracket&) = delete;

  private:
    static BOOL CALLBACK Note(HWND window, LPARAM list) {
        if (IsWindowVisible(window) && IsWindowEnabled(window)) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
    }
    std::vector<HWND> disabled_;
};

// An item list the shell hands out, given back to its allocator when it goes.
struct FreeItemList {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, FreeItemList>;

}  // namespace

UINT BrowseFlags(const ui::ChooserOptions& options) {
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (options.editBox) flags |= BIF_EDITBOX;
    if (!options.newFolderButton) flags |= BIF_NONEWFOLDERBUTTON;
    if (options.includeFiles) flags |= BIF_BROWSEINCLUDEFILES;
    return flags;
}

int CALLBACK BrowseCallback(HWND dialog, UINT notification, LPARAM, LPARAM previous) {
    if (notification == BFFM_INITIALIZED && previous != 0) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, previous);
    }
    return 0;
}

bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                     std::wstring& folder, const ui::ChooserOptions& options) {
    if (!folder.empty() && !IsFolder(folder)) folder.clear();
    // A root that doesn't parse (no drive D) gives none: the tree starts at the desktop.
    PIDLIST_ABSOLUTE parsedRoot = nullptr;
    if (!root.empty()) SHParseDisplayName(root.c_str(), nullptr, &parsedRoot, 0, nullptr);
    const ItemList rootItem(parsedRoot);
    std::array<wchar_t, MAX_PATH> name{};        // the chosen folder's display name, then its path
    const HRESULT ole = OleInitialize(nullptr);  // the new-style dialog needs OLE here

    BROWSEINFOW request{};
    request.hwndOwner = owner;
    request.pidlRoot = rootItem.get();
    request.pszDisplayName = name.data();
    request.lpszTitle = title.c_str();
    request.ulFlags = BrowseFlags(options);
    request.lpfn = &BrowseCallback;
    request.lParam = folder.empty() ? 0 : reinterpret_cast<LPARAM>(folder.c_str());

    const ModalBracket modal;  // until the function returns
    const ItemList chosen(SHBrowseForFolderW(&request));
    if (SUCCEEDED(ole)) OleUninitialize();
    if (!chosen) return false;
    name[0] = L'\0';
    SHGetPathFromIDListW(chosen.get(), name.data());
    folder = name.data();
    return true;
}

}  // namespace solvane::win32
