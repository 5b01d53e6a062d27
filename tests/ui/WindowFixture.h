// The real main window with a scripted stand-in for the person at the screen.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/info/AboutBox.h"

namespace solvane::ui::testing {

class ScriptedDialogs final : public Dialogs {
  public:
    // Answers.
    std::optional<QString> nextFolder;  // nullopt: the person cancels the chooser
    bool answerYes = false;
    QString failOnChoose;  // not empty: the chooser throws with this message
    std::function<int(QDialog&)> onModal;

    // What the window asked.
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
    void OpenExternal(const QUrl& url) override { opened.push_back(url); }
};

class WindowTest : public ::testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    // A control of the window, found by its object name.
    template <typename Widget>
    Widget& Find(const char* name) {
        auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            ADD_FAILURE() << "no control " << name;
            throw std::runtime_error(name);
        }
        return *widget;
    }
    QPushButton& Button(const char* name) { return Find<QPushButton>(name); }
    QString LabelText(const char* name) { return Find<QLabel>(name).text(); }
    QStringList Lines(const char* memo);

    // Chooses `folder` through the button, answering the question with `recurse`.
    void Choose(const std::string& folder, bool recurse);
    // Sizes the window so that its outer size, frame included, is `outer`.
    void ResizeOuter(QSize outer);

    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TAboutBox> about;
};

[[nodiscard]] QString Q(const std::string& utf8);

}  // namespace solvane::ui::testing
