#include "ui/win32/SpinEdit.h"

#include <commctrl.h>

#include <string>

#include "ui/shared/WholeNumber.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace {

std::u16string DecimalSeparator() {
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) == 0) {
        return u".";
    }
    return U16(separator);
}

}  // namespace

SpinEdit::SpinEdit(HWND edit, HINSTANCE instance, int buttonsId) : edit_(edit) {
    SetValue(0);
    // The buttons take their place at the right end of the field, which shrinks by their
    // width. Their own count isn't used: the value is the field's text.
    buttons_ = CreateWindowExW(
        0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS, 0, 0,
        0, 0, GetParent(edit), reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttonsId)), instance,
        nullptr);
    SendMessageW(buttons_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
    SendMessageW(buttons_, UDM_SETRANGE32, 0, 100);  // up is +1
    // Mid-range, so the count has room in both directions.
    SendMessageW(buttons_, UDM_SETPOS32, 0, 50);
    SetWindowSubclass(edit_, EditProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

std::int32_t SpinEdit::Value() const {
    return ui::ParseWholeNumber(U16(WindowText(edit_)));
}

void SpinEdit::SetValue(std::int32_t value) {
    SetWindowTextW(edit_, std::to_wstring(value).c_str());
}

void SpinEdit::Step(int steps) {
    SetValue(ui::StepWholeNumber(Value(), steps));
}

bool SpinEdit::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != buttons_ || header.code != UDN_DELTAPOS) return false;
    // One click gives +1 or -1; holding a button down can give larger steps.
    Step(reinterpret_cast<const NMUPDOWN&>(header).iDelta);
    return true;
}

bool SpinEdit::Refuses(wchar_t c) {
    if (c < 0x20) return false;  // Backspace and the control keys (Ctrl+C, Ctrl+V, ...)
    return !ui::IsAllowedInWholeNumber(static_cast<char16_t>(c), DecimalSeparator());
}

LRESULT CALLBACK SpinEdit::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self) {
    auto& spin = *reinterpret_cast<SpinEdit*>(self);
    if (message == WM_CHAR && Refuses(static_cast<wchar_t>(wParam))) {
        MessageBeep(MB_OK);
        return 0;
    }
    // A typed digit, a paste or a deletion that would take the number beyond the 32-bit
    // range (or bring other characters) is refused: text and selection stay as they were.
    if (message == WM_CHAR || message == WM_PASTE || message == WM_CUT || message == WM_CLEAR ||
        (message == WM_KEYDOWN && wParam == VK_DELETE)) {
        const std::wstring before = WindowText(edit);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
        if (!ui::IsAllowedWholeNumberText(U16(WindowText(edit)), DecimalSeparator())) {
            SetWindowTextW(edit, before.c_str());
            SendMessageW(edit, EM_SETSEL, start, end);
            MessageBeep(MB_OK);
        }
        return result;
    }
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        spin.Step(wParam == VK_UP ? 1 : -1);
        return 0;
    }
    if (message == WM_ENABLE) EnableWindow(spin.buttons_, static_cast<BOOL>(wParam));
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, EditProc, 0);
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace solvane::win32
