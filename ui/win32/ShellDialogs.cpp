// The real boxes and dialogs: the shell's folder dialog, the system's message boxes and
// the shell's "open".
#include <windows.h>
// The headers of the common controls and the shell build on windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include "ui/shared/WindowTexts.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/FolderChooser.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;

namespace {

thread_local HHOOK questionHook = nullptr;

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
        UnhookWindowsHookEx(questionHook);
        questionHook = nullptr;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool ShellDialogs::ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                                std::wstring& folder) {
    return BrowseForFolder(owner, title, root, folder, /*editBox=*/true, /*includeFiles=*/false,
                           /*newFolderButton=*/false);
}

bool ShellDialogs::Confirm(HWND owner, const std::wstring& text) {
    questionHook = SetWindowsHookExW(WH_CBT, PrepareQuestionBox, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, text.c_str(), Wide(texts::kConfirmTitle).c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    if (questionHook != nullptr) {  // the box never came up
        UnhookWindowsHookEx(questionHook);
        questionHook = nullptr;
    }
    return answer == IDYES;
}

void ShellDialogs::Message(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), kAppTitle, MB_OK);
}

void ShellDialogs::Error(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), kAppTitle, MB_OK | MB_ICONERROR);
}

void ShellDialogs::ShowAbout(HWND owner, TAboutBox& box) {
    box.ShowModal(owner);
}

bool ShellDialogs::OpenExternal(HWND owner, const std::wstring& target) {
    const HINSTANCE result =
        ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace solvane::win32
