/*
 * Answers the window's questions from preset fields and records each one first, so a run needs
 * nobody at the screen.
 */
#include "ui/qt/ScriptedDialogs.h"

#include <stdexcept>

namespace solvane::qt {

bool ScriptedDialogs::ChooseFolder(const QString& title, const QString& root, QString& folder) {
    // Noted before the throw or cancel below, while `folder` still holds the preselection.
    choices.push_back({title, root, folder});
    if (!failOnChoose.isEmpty()) {
        throw std::runtime_error(failOnChoose.toStdString());
    }
    if (!nextFolder) {
        return false;
    }
    folder = *nextFolder;
    return true;
}

bool ScriptedDialogs::Confirm(const QString& text) {
    questions.append(text);
    return answerYes;
}

int ScriptedDialogs::ExecModal(QDialog& dialog) {
    modals.push_back(&dialog);
    return onModal ? onModal(dialog) : QDialog::Rejected;
}

}  // namespace solvane::qt
