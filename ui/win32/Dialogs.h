// Everything the main window asks of a person or hands to the desktop goes through this
// interface, so that the window can be driven without anybody at the screen.
#pragma once

#include <windows.h>

#include <string>

namespace solvane::win32 {

class TAboutBox;

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The folder chooser. `folder` holds the previous choice on entry (emptied when it names
    // no folder any more) and the confirmed folder's full path when the result is true.
    virtual bool ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                              std::wstring& folder) = 0;
    // A yes/no question; true only for an explicit yes.
    virtual bool Confirm(HWND owner, const std::wstring& text) = 0;
    // A plain modal message with one OK button.
    virtual void Message(HWND owner, const std::wstring& text) = 0;
    // The message of an error that ended a command.
    virtual void Error(HWND owner, const std::wstring& text) = 0;
    // Shows the about box modally over `owner` until it is closed.
    virtual void ShowAbout(HWND owner, TAboutBox& box) = 0;
    // Hands a document or web address to the desktop's associated program without waiting.
    // False when the desktop could start no program for it.
    [[nodiscard]] virtual bool OpenExternal(HWND owner, const std::wstring& target) = 0;
};

// The shell's folder dialog, the system's message boxes, the shell's "open".
class ShellDialogs final : public Dialogs {
  public:
    bool ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                      std::wstring& folder) override;
    bool Confirm(HWND owner, const std::wstring& text) override;
    void Message(HWND owner, const std::wstring& text) override;
    void Error(HWND owner, const std::wstring& text) override;
    void ShowAbout(HWND owner, TAboutBox& box) override;
    bool OpenExternal(HWND owner, const std::wstring& target) override;
};

// Title of the program's own message boxes.
inline constexpr const wchar_t* kAppTitle = L"Solvane";

}  // namespace solvane::win32
