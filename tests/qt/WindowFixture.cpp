/*
 * Shows the real main window for each test and works it through its buttons. Choose sets the
 * scripted answers and then clicks, and Click returns after WaitForWork has waited for the window
 * to be idle, so that a test can read lists and labels straight afterwards.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

#include "ui/qt/MemoBox.h"

namespace solvane::qt::testing {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QStringList Texts(const std::vector<std::u16string>& texts) {
    QStringList list;
    for (const std::u16string& text : texts) list.append(ToQString(text));
    return list;
}

QStringList ReadLines(const MemoBox& memo) {
    QStringList lines;
    memo.ForEachLine([&](std::u16string_view line) {
        lines.append(QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size())));
    });
    return lines;
}

// The dialogs are declared before the window, so they exist when it is built and outlive it.
WindowTest::WindowTest()
    : form(std::make_unique<TMainForm>(dialogs)), about(std::make_unique<TAboutBox>()) {
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

WindowTest::~WindowTest() = default;

QStringList WindowTest::Lines(const char* memo) {
    return ReadLines(Find<MemoBox>(memo));
}

void WindowTest::Choose(const std::string& folder, bool recurse) {
    dialogs.nextFolder = U(Q(folder));
    dialogs.answerYes = recurse;
    Click("OrdnerWaehlenButton");
}

void WindowTest::Click(const char* button) {
    Button(button).click();
    WaitForWork();
}

void WindowTest::WaitForWork() {
    // The wait keeps the event loop turning. After 60 seconds it records a failure, but the test
    // goes on.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->IsWorking(); }, 60'000));
}

void WindowTest::ResizeOuter(QSize outer) {
    // resize() sets the size without the frame: if the frame adds 2 by 30, an outer 800 by 600
    // needs 798 by 570.
    form->resize(outer - (form->frameGeometry().size() - form->size()));
    QApplication::processEvents();
}

}  // namespace solvane::qt::testing
