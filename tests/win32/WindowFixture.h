// The real Windows main window with a scripted stand-in for the person at the screen.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "ui/shared/ScriptedDialogs.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/MainForm.h"

namespace solvane::win32::testing {

using ui::ScriptedDialogs;

// A path of the programs (UTF-8) as the window shows it.
[[nodiscard]] std::wstring W(const std::string& utf8);
// Between the window's wide texts and the UTF-16 of its logic and the scripted dialogs.
[[nodiscard]] std::u16string U(const std::wstring& text);
[[nodiscard]] std::wstring W(std::u16string_view text);
[[nodiscard]] std::vector<std::wstring> W(const std::vector<std::u16string>& texts);
[[nodiscard]] std::wstring TextOf(HWND window);
[[nodiscard]] std::vector<std::wstring> LinesOf(HWND memo);
// A control's place in its window's client area.
[[nodiscard]] RECT PlaceOf(HWND control);

// Handles the messages waiting for this thread as the program's loop does.
void Pump(TMainForm& form);
// Pumps until `done` holds (at most a minute, then the test fails).
void PumpUntil(TMainForm& form, const std::function<bool()>& done);

class WindowTest : public ::testing::Test {
  protected:
    WindowTest();

    // Chooses `folder` through the button, answering the question with `recurse`, and waits
    // until the collection has ended.
    void Choose(const std::string& folder, bool recurse);
    // Clicks an enabled button as the person would, and waits until the work it started,
    // if any, has ended.
    void Click(HWND button);
    void WaitForWork();
    // Types the keys of `text` into the focused control.
    void Type(HWND control, const std::wstring& text);
    // Presses a key in `control` as the program's loop gets it.
    void Press(HWND control, WPARAM key);

    solvane::testing::TempDir dir;
    ScriptedDialogs dialogs;
    TMainForm form;
    TAboutBox about;
};

}  // namespace solvane::win32::testing
