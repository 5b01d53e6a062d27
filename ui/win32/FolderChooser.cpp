#include "ui/win32/FolderChooser.h"

#include <commctrl.h>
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

// A root that names a drive or a network folder counts only where that folder exists: the
// shell makes an item of "d:" also on a machine without a drive D, and its tree then starts
// at that dead item. Other roots (the shell's own names) are the shell's to parse.
bool RootExists(const std::wstring& root) {
    const bool drive = root.size() >= 2 && root[1] == L':';
    const bool network = root.rfind(L"\\\\", 0) == 0;
    if (!drive && !network) return true;
    std::wstring folder = root;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return IsFolder(folder);
}

// What is typed into the dialog's edit field when OK is pressed. The dialog of Windows takes
// a typed folder itself; Wine's returns the folder selected in its tree whatever the field
// says. So the field's text is read as OK goes: a whole path that names a folder is the
// choice. The dialog is modal on this thread, so there is one at a time.
thread_local std::wstring* typedAtOk = nullptr;

LRESULT CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && typedAtOk != nullptr) {
        if (HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr)) {
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            *typedAtOk = text;
        }
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, DialogProc, 0);
    return DefSubclassProc(dialog, message, wParam, lParam);
}

// The typed text as a folder: a whole path (drive or network) that names an existing folder,
// without blanks around it; empty otherwise.
std::wstring TypedFolder(std::wstring text) {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    text = text.substr(first, text.find_last_not_of(L" \t") - first + 1);
    const bool whole =
        (text.size() >= 3 && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/')) ||
        text.rfind(L"\\\\", 0) == 0;
    if (!whole || !IsFolder(text)) return {};
    std::array<wchar_t, MAX_PATH> full{};
    const DWORD length = GetFullPathNameW(text.c_str(), MAX_PATH, full.data(), nullptr);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring path(full.data(), length);
    // A drive's root keeps its separator; another folder is given without one.
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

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
    if (notification != BFFM_INITIALIZED) return 0;
    if (typedAtOk != nullptr) SetWindowSubclass(dialog, DialogProc, 0, 0);
    if (previous != 0) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, previous);
    return 0;
}

bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                     std::wstring& folder, const ui::ChooserOptions& options) {
    if (!folder.empty() && !IsFolder(folder)) folder.clear();
    // A root that doesn't exist or parse (no drive D) gives none: the tree starts at the
    // desktop.
    PIDLIST_ABSOLUTE parsedRoot = nullptr;
    if (!root.empty() && RootExists(root)) {
        SHParseDisplayName(root.c_str(), nullptr, &parsedRoot, 0, nullptr);
    }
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
    std::wstring typed;
    typedAtOk = &typed;
    const ItemList chosen(SHBrowseForFolderW(&request));
    typedAtOk = nullptr;
    if (SUCCEEDED(ole)) OleUninitialize();
    if (!chosen) return false;
    if (std::wstring typedFolder = TypedFolder(typed); !typedFolder.empty()) {
        folder = std::move(typedFolder);
        return true;
    }
    name[0] = L'\0';
    SHGetPathFromIDListW(chosen.get(), name.data());
    folder = name.data();
    return true;
}

}  // namespace solvane::win32
