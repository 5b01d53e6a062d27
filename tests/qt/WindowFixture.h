// The real main window with a scripted stand-in for the person at the screen.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "ui/qt/MainForm.h"
#include "ui/qt/MemoBox.h"
#include "ui/qt/WorkTexts.h"
#include "ui/qt/info/AboutBox.h"
#include "ui/shared/ScriptedDialogs.h"

namespace solvane::qt::testing {

using ui::ScriptedDialogs;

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

    // Chooses `folder` through the button, answering the question with `recurse`, and waits
    // until the collection has ended.
    void Choose(const std::string& folder, bool recurse);
    // Clicks a button and waits until the work it started, if any, has ended.
    void Click(const char* button);
    void WaitForWork();
    // Sizes the window so that its outer size, frame included, is `outer`.
    void ResizeOuter(QSize outer);

    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TAboutBox> about;
};

[[nodiscard]] QString Q(const std::string& utf8);
// The UTF-16 text the window's logic and the scripted dialogs speak.
[[nodiscard]] inline std::u16string U(const QString& text) {
    return text.toStdU16String();
}
// Texts the scripted dialogs noted, as Qt strings.
[[nodiscard]] QStringList Texts(const std::vector<std::u16string>& texts);

// The lines of a list box as the window hands them to a pass.
[[nodiscard]] QStringList ReadLines(const MemoBox& memo);

}  // namespace solvane::qt::testing
