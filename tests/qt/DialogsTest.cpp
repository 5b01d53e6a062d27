// The program's own message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include "tests/support/TempDir.h"
#include "ui/qt/QtDialogs.h"

namespace solvane::qt {
namespace {

// Sorts the texts, so the result doesn't depend on the order in which the box returns its buttons.
// A list compared with it must be sorted too, as "&Ja" before "&Nein" is.
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) {
        texts.append(button->text());
    }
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
    // Markup and a bare ampersand: read as rich text, the tags would vanish and the path would
    // turn bold, so the text and the plain text format are both checked.
    const QString text = QStringLiteral("<b>/mail/a & b</b>");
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
        // Each key gets a box of its own, since an answer closes the box.
        const auto box =
            MakeConfirmBox(QStringLiteral("Sollen auch Unterordner einbezogen werden?"));
        // show() returns at once, where exec() would wait here for the answer; the key is sent
        // once the window is exposed.
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QTest::keyClick(box.get(), c.key);
        ASSERT_NE(box->clickedButton(), nullptr);
        EXPECT_EQ(box->clickedButton()->text(), c.answer);
        EXPECT_FALSE(box->isVisible());
    }
}

// The help is handed to the desktop's opener (xdg-open), whose verdict counts: where no
// program is set up for a PDF it fails, and the window then says so.
TEST(Dialogs, OpeningAFileFailsWhenNoProgramTakesIt) {
    solvane::testing::TempDir bin;
    const std::string handed = bin.path() + "/handed";
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front of the old PATH, so a search for xdg-open meets the script below
    // first.
    qputenv("PATH", QByteArray::fromStdString(bin.path()) + ":" + path);
    struct Case {
        const char* status;
        bool opened;
    };
    for (const Case& c : {Case{"0", true}, Case{"3", false}, Case{"4", false}}) {
        // The script stores its first argument, without a line end, in `handed` and ends with the
        // case's status: 0 must come back as true, 3 and 4 as false.
        const std::string opener = bin.Write(
            "xdg-open", "#!/bin/sh\nprintf %s \"$1\" >'" + handed + "'\nexit " + c.status + "\n");
        // Without the owner's execute permission the script could not be started.
        QFile::setPermissions(QString::fromStdString(opener),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.OpenFile(u"/hilfe/Solvane-Hilfe.pdf"), c.opened) << c.status;
        // The stored argument shows that the path reached the opener whole and unchanged.
        QFile file(QString::fromStdString(handed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "/hilfe/Solvane-Hilfe.pdf");
    }
    // The environment belongs to the whole process, so the old PATH is put back for the tests that
    // follow.
    qputenv("PATH", path);
}

}  // namespace
}  // namespace solvane::qt
