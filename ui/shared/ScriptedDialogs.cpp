/*
 * Records each request before answering it from the preset fields, so the record is there even
 * when the answer is a cancel or an exception. An answer isn't used up: it is given again until
 * the script changes it.
 */
#include "ui/shared/ScriptedDialogs.h"

#include <stdexcept>

namespace solvane::ui {

bool ScriptedDialogs::ChooseFolder(std::u16string_view title, std::u16string_view root,
                                   std::u16string& folder) {
    // Must come before the assignment below, which overwrites the folder passed in.
    choices.push_back({std::u16string(title), std::u16string(root), folder});
    if (!failOnChoose.empty()) throw std::runtime_error(failOnChoose);
    if (!nextFolder) return false;
    folder = *nextFolder;
    return true;
}

std::optional<std::u16string> ScriptedDialogs::ChooseReportFile(std::u16string_view title,
                                                                std::u16string_view name) {
    saves.push_back({std::u16string(title), std::u16string(name)});
    return nextReportFile;
}

bool ScriptedDialogs::Confirm(std::u16string_view text) {
    questions.emplace_back(text);
    return answerYes;
}

void ScriptedDialogs::ShowAbout() {
    // Counted before the callback, so onAbout already sees this showing included.
    ++aboutShown;
    if (onAbout) onAbout();
}

bool ScriptedDialogs::OpenFile(std::u16string_view path) {
    opened.push_back({true, std::u16string(path)});
    return desktopOpens;
}

bool ScriptedDialogs::OpenAddress(std::u16string_view address) {
    opened.push_back({false, std::u16string(address)});
    return desktopOpens;
}

}  // namespace solvane::ui
