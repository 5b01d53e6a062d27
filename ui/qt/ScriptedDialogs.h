// A stand-in for the person at the screen: answers the window's questions from a script and
// notes everything the window asked or showed. The tests, the window benchmark and the
// screenshot program drive the real window through it.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "ui/qt/Dialogs.h"

namespace solvane::qt {

class ScriptedDialogs final : public Dialogs {
  public:
    // Answers.
    std::optional<QString> nextFolder;  // nullopt: the person cancels the chooser
    bool answerYes = false;
    QString failOnChoose;                  // not empty: the chooser throws with this message
    std::function<int(QDialog&)> onModal;  // empty: every modal dialog is rejected at once
    bool desktopOpens = true;              // false: the desktop can start no program for a document

    // What the window asked and showed.
    struct Choice {
        QString title, root, folderOnEntry;
    };
    std::vector<Choice> choices;
    QStringList questions, messages, errors;
    std::vector<QUrl> opened;
    std::vector<QDialog*> modals;

    bool ChooseFolder(const QString& title, const QString& root, QString& folder) override;
    bool Confirm(const QString& text) override;
    void Message(const QString& text) override { messages.append(text); }
    void Error(const QString& text) override { errors.append(text); }
    int ExecModal(QDialog& dialog) override;
    bool OpenExternal(const QUrl& url) override {
        opened.push_back(url);
        return desktopOpens;
    }
};

}  // namespace solvane::qt
