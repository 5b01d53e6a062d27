#include "ui/win32/FolderChooser.h"

#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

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

// What the shell hands out, given back through its allocator on every way out.
struct ShellMemory {
    IMalloc* allocator = nullptr;
    IShellFolder* desktop = nullptr;
    wchar_t* buffer = nullptr;
    LPITEMIDLIST root = nullptr;

    ShellMemory() = default;
    ShellMemory(const ShellMemory&) = delete;
    ShellMemory& operator=(const ShellMemory&) = delete;
    ~ShellMemory() {
        if (allocator != nullptr) {
            if (buffer != nullptr) allocator->Free(buffer);
            if (root != nullptr) allocator->Free(root);
        }
        if (desktop != nullptr) desktop->Release();
        if (allocator != nullptr) allocator->Release();
    }
};

}  // namespace

UINT BrowseFlags(bool editBox, bool includeFiles, bool newFolderButton) {
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (editBox) flags |= BIF_EDITBOX;
    if (!newFolderButton) flags |= BIF_NONEWFOLDERBUTTON;
    if (includeFiles) flags |= BIF_BROWSEINCLUDEFILES;
    return flags;
}

int CALLBACK BrowseCallback(HWND dialog, UINT notification, LPARAM, LPARAM previous) {
    if (notification == BFFM_INITIALIZED && previous != 0) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, previous);
    }
    return 0;
}

bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                     std::wstring& folder, bool editBox, bool includeFiles, bool newFolderButton) {
    if (!folder.empty() && !IsFolder(folder)) folder.clear();
    ShellMemory shell;
    if (SHGetMalloc(&shell.allocator) != S_OK || shell.allocator == nullptr) return false;
    shell.buffer = static_cast<wchar_t*>(shell.allocator->Alloc(MAX_PATH * sizeof(wchar_t)));
    if (shell.buffer == nullptr) return false;
    shell.buffer[0] = L'\0';
    if (!root.empty() && SUCCEEDED(SHGetDesktopFolder(&shell.desktop))) {
        std::wstring name = root;  // ParseDisplayName wants a writable text
        // When the root doesn't parse (no drive D), the tree starts at the desktop.
        if (FAILED(shell.desktop->ParseDisplayName(owner, nullptr, name.data(), nullptr,
                                                   &shell.root, nullptr))) {
            shell.root = nullptr;
        }
    }
    const HRESULT ole = OleInitialize(nullptr);  // the new-style dialog needs OLE here

    BROWSEINFOW request{};
    request.hwndOwner = owner;
    request.pidlRoot = shell.root;
    request.pszDisplayName = shell.buffer;
    request.lpszTitle = title.c_str();
    request.ulFlags = BrowseFlags(editBox, includeFiles, newFolderButton);
    request.lpfn = &BrowseCallback;
    request.lParam = folder.empty() ? 0 : reinterpret_cast<LPARAM>(folder.c_str());

    LPITEMIDLIST chosen = nullptr;
    {
        const ModalBracket modal;
        chosen = SHBrowseForFolderW(&request);
    }
    if (SUCCEEDED(ole)) OleUninitialize();
    if (chosen == nullptr) return false;
    shell.buffer[0] = L'\0';
    SHGetPathFromIDListW(chosen, shell.buffer);
    shell.allocator->Free(chosen);
    folder = shell.buffer;
    return true;
}

}  // namespace solvane::win32
