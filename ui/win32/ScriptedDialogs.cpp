/*
 * Notes each request before answering it from the preset fields, so the record also holds a folder
 * choice that then throws or is cancelled.
 */
#include "ui/win32/ScriptedDialogs.h"

#include <stdexcept>

namespace solvane::win32 {

bool ScriptedDialogs::ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& root,
                                   std::wstring& folder) {
    choices.push_back({owner, title, root, folder});
    if (!failOnChoose.empty()) throw std::runtime_error(failOnChoose);
    // Cancelling leaves the caller's `folder` as it was.
    if (!nextFolder) return false;
    folder = *nextFolder;
    return true;
}

bool ScriptedDialogs::Confirm(HWND, const std::wstring& text) {
    questions.push_back(text);
    return answerYes;
}

void ScriptedDialogs::ShowAbout(HWND, TAboutBox& box) {
    ++aboutShown;
    if (onAbout) onAbout(box);
}

}  // namespace solvane::win32
