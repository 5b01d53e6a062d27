// The day-threshold box: an edit field for a whole number with up and down buttons and no
// bounds. Typing and pasting are limited to ASCII digits, "+", "-" and the locale's decimal
// separator, and to no leading number beyond the 32-bit range (anything else is refused
// with a beep); the buttons and the arrow keys step by one. The buttons take input while
// the field does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace solvane::win32 {

class SpinEdit {
  public:
    // Takes over `edit`, an edit field of one line, at 0, and puts the buttons (identifier
    // `buttonsId`) at its right end.
    SpinEdit(HWND edit, HINSTANCE instance, int buttonsId);
    SpinEdit(const SpinEdit&) = delete;
    SpinEdit& operator=(const SpinEdit&) = delete;

    [[nodiscard]] HWND Edit() const { return edit_; }
    [[nodiscard]] HWND Buttons() const { return buttons_; }

    // The whole number in the text, or 0 when the text holds none.
    [[nodiscard]] std::int32_t Value() const;
    void SetValue(std::int32_t value);
    void Step(int steps);

    // The parent's WM_NOTIFY from the buttons: steps and keeps the buttons' own count out
    // of the text. True when it was theirs.
    bool OnNotify(const NMHDR& header);

    // Whether typing `c` is refused.
    [[nodiscard]] static bool Refuses(wchar_t c);

  private:
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);

    HWND edit_ = nullptr;
    HWND buttons_ = nullptr;
};

}  // namespace solvane::win32
