// The real boxes and dialogs of Windows, behind the window's one seam for them
// (ui/shared/Dialogs.h): the shell's folder dialog, the common save dialog, the system's
// message boxes, the shell's "open".
#pragma once

#include <windows.h>

#include <string>

#include "ui/shared/Dialogs.h"

namespace solvane::win32 {

class TAboutBox;

class ShellDialogs final : public ui::Dialogs {
  public:
    // The window the boxes belong to (they are modal over it), once it exists.
    void SetOwner(HWND owner) { owner_ = owner; }
    // The about box "Info über ..." shows; it belongs to the caller.
    void SetAboutBox(TAboutBox* box) { about_ = box; }

    bool ChooseFolder(std::u16string_view title, std::u16string_view root,
                      std::u16string& folder) override;
    std::optional<std::u16string> ChooseReportFile(std::u16string_view title,
                                                   std::u16string_view name) override;
    bool Confirm(std::u16string_view text) override;
    void Message(std::u16string_view text) override;
    void Error(std::u16string_view text) override;
    void ShowAbout() override;
    // The help goes to the shell with the window as its owner; the web site without one.
    bool OpenFile(std::u16string_view path) override;
    bool OpenAddress(std::u16string_view address) override;

  private:
    HWND owner_ = nullptr;
    TAboutBox* about_ = nullptr;
};

// Title of the program's own message boxes.
inline constexpr const wchar_t* kAppTitle = L"Solvane";

}  // namespace solvane::win32
