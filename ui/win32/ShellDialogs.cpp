// The real boxes and dialogs: the shell's folder dialog, the system's message boxes and
// the shell's "open".
#include <windows.h>
// The headers of the common controls and the shell build on windows.h.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include "ui/shared/WindowTexts.h"
#include "ui/shared/WorkTexts.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/FolderChooser.h"
#include "ui/win32/ShellDialogs.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;

namespace {

thread_local HHOOK questionHook = nullptr;

void UnhookQuestionBox() {
    if (questionHook == nullptr) return;
    UnhookWindowsHookEx(questionHook);
    questionHook = nullptr;
}

// Esc and the close box answer the question with No, as in the question boxes of the
// design; the system's yes/no box would ignore both.
LRESULT CALLBACK EscapeIsNo(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDNO);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(box, EscapeIsNo, 0);
    return DefSubclassProc(box, message, wParam, lParam);
}

// The question box's buttons read "&Ja" and "&Nein" whatever the system's language.
LRESULT CALLBACK PrepareQuestionBox(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = questionHook;
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDYES, Wide(texts::kYesButton).c_str());
        SetDlgItemTextW(box, IDNO, Wide(texts::kNoButton).c_str());
        EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
        SetWindowSubclass(box, EscapeIsNo, 0, 0);
        UnhookQuestionBox();
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool ShellDialogs::ChooseFolder(std::u16string_view title, std::u16string_view root,
                                std::u16string& folder) {
    std::wstring chosen = Wide(folder);
    const bool confirmed =
        BrowseForFolder(owner_, Wide(title), Wide(root), chosen, ui::kFolderChooser);
    // The chooser empties a preselection that names no folder any more, also when cancelled.
    folder = U16(chosen);
    return confirmed;
}

std::optional<std::u16string> ShellDialogs::ChooseReportFile(std::u16string_view title,
                                                             std::u16string_view name) {
    std::wstring path = Wide(name);
    path.resize(32768, L'\0');  // room for the path chosen
    const std::wstring caption = Wide(title);
    // The filter's caption and pattern, each ended by a NUL; c_str() ends the list.
    const std::wstring filter =
        Wide(texts::kReportFilterCaption) + L'\0' + Wide(texts::kReportFilterPattern) + L'\0';
    const std::wstring extension = Wide(texts::kReportExtension);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = caption.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    return U16(path.c_str());
}

bool ShellDialogs::Confirm(std::u16string_view text) {
    questionHook = SetWindowsHookExW(WH_CBT, PrepareQuestionBox, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner_, Wide(text).c_str(), Wide(texts::kConfirmTitle).c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    UnhookQuestionBox();  // when the box never came up
    return answer == IDYES;
}

void ShellDialogs::Message(std::u16string_view text) {
    MessageBoxW(owner_, Wide(text).c_str(), kAppTitle, MB_OK);
}

void ShellDialogs::Error(std::u16string_view text) {
    MessageBoxW(owner_, Wide(text).c_str(), kAppTitle, MB_OK | MB_ICONERROR);
}

void ShellDialogs::ShowAbout() {
    if (about_ != nullptr) about_->ShowModal(owner_);
}

bool ShellDialogs::OpenFile(std::u16string_view path) {
    const HINSTANCE result =
        ShellExecuteW(owner_, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool ShellDialogs::OpenAddress(std::u16string_view address) {
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace solvane::win32
