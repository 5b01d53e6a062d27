/*
 * Drives the real main window from a test on a single thread, with the test itself running the
 * message loop. Choose scripts the dialog answers and then clicks the button. Click goes on to
 * WaitForWork, which pumps through PumpUntil until the form reports no work. The remaining
 * functions convert text or read back what the controls show.
 */
#include "WindowFixture.h"

#include "base/Text.h"
#include "ui/win32/EditLines.h"
#include "ui/win32/Text.h"

namespace solvane::win32::testing {

std::wstring W(const std::string& utf8) {
    return Wide(WidenName(utf8));
}

std::u16string U(const std::wstring& text) {
    return U16(text);
}

std::wstring W(std::u16string_view text) {
    return Wide(text);
}

std::vector<std::wstring> W(const std::vector<std::u16string>& texts) {
    std::vector<std::wstring> wide;
    for (const std::u16string& text : texts) wide.push_back(Wide(text));
    return wide;
}

std::wstring TextOf(HWND window) {
    return WindowText(window);
}

std::vector<std::wstring> LinesOf(HWND memo) {
    const ui::LineBlock lines = ReadLines(memo);
    std::vector<std::wstring> result;
    for (std::size_t i = 0; i < lines.size(); ++i) result.push_back(Wide(lines[i]));
    return result;
}

RECT PlaceOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // A RECT is passed as its two corner points, hence the count of 2; the null window means they
    // start as screen coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Pump(TMainForm& form) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // True means the form has used the message up, so dispatching it as well would handle it
        // twice.
        if (form.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PumpUntil(TMainForm& form, const std::function<bool()>& done) {
    const ULONGLONG start = GetTickCount64();
    while (!done()) {
        if (GetTickCount64() - start > 60'000) {
            ADD_FAILURE() << "waited a minute in vain";
            return;
        }
        // Sleeps until input arrives but at most 10 ms, so `done` is checked again even when its
        // change posts no message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump(form);
    }
}

WindowTest::WindowTest()
    : form(dialogs, GetModuleHandleW(nullptr), /*quitOnClose=*/false),
      about(GetModuleHandleW(nullptr)) {
    form.Show(SW_SHOWNORMAL);
    Pump(form);
}

void WindowTest::Choose(const std::string& folder, bool recurse) {
    // Both answers must be in place before the click, because the dialogs are asked while it is
    // handled.
    dialogs.nextFolder = U(W(folder));
    dialogs.answerYes = recurse;
    Click(form.OrdnerWaehlenButton);
}

void WindowTest::Click(HWND button) {
    ASSERT_TRUE(IsWindowEnabled(button)) << "a disabled button can't be clicked";
    SendMessageW(button, BM_CLICK, 0, 0);
    WaitForWork();
}

void WindowTest::WaitForWork() {
    PumpUntil(form, [this] { return !form.IsWorking(); });
}

void WindowTest::Type(HWND control, const std::wstring& text) {
    SetFocus(control);
    for (wchar_t c : text) {
        // Sends WM_CHAR directly, so no key-down message comes with it and the keyboard layout
        // plays no part.
        MSG message{control, WM_CHAR, c, 1, 0, {}};
        if (!form.PreTranslate(message)) DispatchMessageW(&message);
    }
}

void WindowTest::Press(HWND control, WPARAM key) {
    SetFocus(control);
    PostMessageW(control, WM_KEYDOWN, key, 1);
    // The top two bits mark a key that was down and is now released; the low 1 is the repeat
    // count.
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
    Pump(form);
}

}  // namespace solvane::win32::testing
