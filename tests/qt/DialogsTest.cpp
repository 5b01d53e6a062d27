// The program's own message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "ui/qt/QtDialogs.h"

namespace solvane::qt {
namespace {

QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) {
        texts.append(button->text());
    }
    // The order of buttons() doesn't matter here, so the texts are sorted; an expected list with
    // several buttons has to be in sorted order too, as "&Ja" before "&Nein" is.
    texts.sort();
    return texts;
}

TEST(Dialogs, BoxesCarryTheirTitleIconAndButtons) {
    struct Case {
        std::unique_ptr<QMessageBox> box;
        QString title;
        QMessageBox::Icon icon;
        QStringList buttons;
    };
    // Holds both markup and an ampersand: if the box guessed the format, the tags would turn the
    // path bold instead of being shown.
    const QString text = QStringLiteral("<b>/mail/a & b</b>");
    // A plain array, since a std::vector built from a brace list copies its elements and the
    // unique_ptr in Case can't be copied.
    Case cases[] = {
        {MakeConfirmBox(text), "Bestätigung", QMessageBox::Question, {"&Ja", "&Nein"}},
        {MakeMessageBox(text), "Solvane", QMessageBox::NoIcon, {"OK"}},
        {MakeErrorBox(text), "Solvane", QMessageBox::Critical, {"OK"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.box->windowTitle(), c.title);
        EXPECT_EQ(c.box->icon(), c.icon);
        EXPECT_EQ(ButtonTexts(*c.box), c.buttons) << c.title.toStdString();
        EXPECT_EQ(c.box->text(), text);
        EXPECT_EQ(c.box->textFormat(), Qt::PlainText);
        EXPECT_EQ(c.box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(c.box->parentWidget(), nullptr);  // centred on the screen
    }
}

TEST(Dialogs, QuestionDefaultsToYesAndEscapeAnswersNo) {
    struct Case {
        Qt::Key key;
        QString answer;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Return, "&Ja"},
        {Qt::Key_Escape, "&Nein"},
    };
    for (const Case& c : cases) {
        const auto box =
            MakeConfirmBox(QStringLiteral("Sollen auch Unterordner einbezogen werden?"));
        // show() returns at once, where exec() would block in its own event loop before the key
        // could be sent.
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QTest::keyClick(box.get(), c.key);
        // Null until a button has answered, so Escape has to count as a press of "&Nein" and not
        // just close the box.
        ASSERT_NE(box->clickedButton(), nullptr);
        EXPECT_EQ(box->clickedButton()->text(), c.answer);
        EXPECT_FALSE(box->isVisible());
    }
}

}  // namespace
}  // namespace solvane::qt
