// A stand-in for the person at the screen: answers the window's questions from a script and
// notes everything the window asked or showed. The tests and the screenshot program drive
// the real window through it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/win32/Dialogs.h"

namespace solvane::win32 {

class ScriptedDialogs final : public Dialogs {
  public:
    // Answers.
    std::optional<std::wstring> nextFolder;  // nullopt: the person cancels the chooser
    bool answerYes = false;
    std::string failOnChoose;                 // not empty: the chooser throws with this message
    std::function<void(TAboutBox&)> onAbout;  // looks at the about box while it "shows"
    bool desktopOpens = true;  // false: the desktop can start no program for a document

    // What the window asked and showed.
    struct Choice {
        HWND owner;
        std::wstring title, root, folderOnEntry;
    };
    std::vector<Choice> choices;
    std::vector<std::wstring> questions, messages, errors;
    struct Opened {
        HWND owner;
        std::wstring target;
    };
    std::vector<Opened> opened;
    int aboutShown = 0;

    bool ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                      std::wstring& folder) override;
    bool Confirm(HWND owner, const std::wstring& text) override;
    void Message(HWND, const std::wstring& text) override { messages.push_back(text); }
    void Error(HWND, const std::wstring& text) override { errors.push_back(text); }
    void ShowAbout(HWND owner, TAboutBox& box) override;
    bool OpenExternal(HWND owner, const std::wstring& target) override {
        opened.push_back({owner, target});
        return desktopOpens;
    }
};

}  // namespace solvane::win32
