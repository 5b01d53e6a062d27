// A stand-in for the person at the screen: answers the window's questions from a script and
// notes everything the window asked or showed. The tests, the window benchmark and the
// screenshot programs of both windows drive the window through it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/shared/Dialogs.h"

namespace solvane::ui {

class ScriptedDialogs final : public Dialogs {
  public:
    // Answers.
    std::optional<std::u16string> nextFolder;      // nullopt: the person cancels the chooser
    std::optional<std::u16string> nextReportFile;  // nullopt: the save dialog is cancelled
    bool answerYes = false;
    std::string failOnChoose;       // not empty: the chooser throws with this message
    std::function<void()> onAbout;  // runs while the about box "shows"
    bool desktopOpens = true;       // false: the desktop can start no program for a document

    // What the window asked and showed.
    struct Choice {
        std::u16string title, root, folderOnEntry;
    };
    std::vector<Choice> choices;
    std::vector<std::u16string> questions, messages, errors;
    struct Save {
        std::u16string title, name;
    };
    std::vector<Save> saves;
    struct Opened {
        bool file;  // a document; false: a web address
        std::u16string target;
    };
    std::vector<Opened> opened;
    int aboutShown = 0;

    bool ChooseFolder(std::u16string_view title, std::u16string_view root,
                      std::u16string& folder) override;
    std::optional<std::u16string> ChooseReportFile(std::u16string_view title,
                                                   std::u16string_view name) override;
    bool Confirm(std::u16string_view text) override;
    void Message(std::u16string_view text) override { messages.emplace_back(text); }
    void Error(std::u16string_view text) override { errors.emplace_back(text); }
    void ShowAbout() override;
    bool OpenFile(std::u16string_view path) override;
    bool OpenAddress(std::u16string_view address) override;
};

}  // namespace solvane::ui
