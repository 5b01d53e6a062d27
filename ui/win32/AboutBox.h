// The about box: product, version, publisher. Fixed texts, fixed size. Made hidden at the
// start and kept until the program ends; each showing hides it again at its end.
#pragma once

#include <windows.h>

#include <array>

#include "ui/shared/AboutLayout.h"
#include "ui/win32/Fonts.h"

namespace solvane::win32 {

// The OK button's identifier: Enter presses it, as the box's default button.
inline constexpr int kAboutOkId = IDOK;

class TAboutBox {
  public:
    explicit TAboutBox(HINSTANCE instance);
    ~TAboutBox();
    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

    [[nodiscard]] HWND Handle() const { return window_; }

    // Shows the box and takes the program's input until it is closed ("OK", Enter, Esc or
    // the close box); `owner` takes no input meanwhile. The first showing centres the box
    // on the screen, later ones put it where it was closed.
    void ShowModal(HWND owner);
    // Ends the showing.
    void Close();
    [[nodiscard]] bool IsShown() const { return shown_; }

    HWND Panel1 = nullptr;
    HWND ProductName = nullptr;
    HWND Version = nullptr;
    HWND Copyright = nullptr;
    HWND OKButton = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND MakeLabel(const ui::layout::AboutLabelSpec& spec);

    HINSTANCE instance_;
    Scale px_;
    HWND window_ = nullptr;
    std::array<OwnedFont, ui::layout::kAboutFontCount> fonts_;  // in the order of AboutFont
    bool shown_ = false;
    bool placed_ = false;
};

}  // namespace solvane::win32
