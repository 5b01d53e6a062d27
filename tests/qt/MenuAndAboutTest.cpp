// The menu commands and the about box.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "WindowFixture.h"
#include "solvane/Version.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::TempDir;

// Drives the window's menus and its about box as a user would and reads the outcome back from the
// widgets. Most tests run on the window fixture: they look up actions and buttons by object name,
// trigger them, then check the window or what the scripted dialogs recorded in their lists. The
// last test needs neither, and measures an about box it builds itself.
TEST_F(WindowTest, MenuHoldsItsCommands) {
    struct Case {
        const char* menu;
        QString menuTitle;
        QStringList actions;
        QStringList texts;
    };
    // Names and texts are compared as whole lists, so order counts. An empty string in both marks
    // an action with neither name nor text, as a separator has.
    const std::vector<Case> cases = {
        {"Datei1",
         "Datei",
         {"Rueckgaengig1", "BerichtSpeichern1", "", "Beenden1"},
         {"Letztes Wiederherstellen rückgängig machen …", "Bericht speichern …", "", "Beenden"}},
        {"Optionen1",
         "Optionen",
         {"DatumNachRfc5322", "MaildirOrdner"},
         {"Datum nach RFC 5322 bestimmen (Date-Feld, mit Zeitzone)",
          "Maildir-Ordner (Dateien ohne .eml in cur/ und new/)"}},
        {"Hilfe1",
         "Hilfe",
         {"Hilfedatei1", "info", "WebsitevonVelmora1"},
         {"Hilfethemen", "Info über ...", "Website von Velmora"}},
    };
    const auto& bar = Find<QMenuBar>("MainMenu1");
    // Stops the test here on a wrong count, because the loop indexes the bar's actions by the
    // table's position.
    ASSERT_EQ(bar.actions().size(), 3);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto& menu = Find<QMenu>(c.menu);
        // Compares addresses: the menu found by name must be the very one hanging at this place in
        // the bar.
        EXPECT_EQ(bar.actions()[static_cast<qsizetype>(i)]->menu(), &menu);
        EXPECT_EQ(menu.title(), c.menuTitle);
        QStringList names, texts;
        for (const QAction* action : menu.actions()) {
            names.append(action->objectName());
            texts.append(action->text());
        }
        EXPECT_EQ(names, c.actions);
        EXPECT_EQ(texts, c.texts);
    }
}

// The option is a checkable command; the controller keeps its state and the check mark.
TEST_F(WindowTest, EachOptionIsCheckedWhenSwitchedOn) {
    // Written where no other test's window reads it meanwhile.
    const TempDir config;
    // Declared after the folder it points to, so it is destroyed first.
    const solvane::testing::SettingsIn settingsIn(config.path());
    for (const char* name : {"DatumNachRfc5322", "MaildirOrdner"}) {
        auto& option = Find<QAction>(name);
        ASSERT_TRUE(option.isCheckable()) << name;
        // The starting state is read, not assumed, so the test holds for either default; the
        // second trigger must bring it back.
        const bool before = option.isChecked();
        option.trigger();
        EXPECT_EQ(option.isChecked(), !before) << name;
        option.trigger();
        EXPECT_EQ(option.isChecked(), before) << name;
    }
}

TEST_F(WindowTest, EndingCommandsCloseTheWindowWithoutAQuestion) {
    TempDir dir;
    dir.Write("a.eml", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\n");
    const std::vector<std::function<void()>> commands = {
        [this] { Button("AbbrechenButton").click(); },
        [this] { Find<QAction>("Beenden1").trigger(); },
    };
    for (const auto& command : commands) {
        form->show();
        Choose(dir.path(), false);
        // Without this check a window that never appeared would pass the test for being closed.
        // Each round shows it again because the round before hid it.
        ASSERT_TRUE(form->isVisible());
        command();
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(WindowTest, WebsiteCommandOpensThePublishersAddress) {
    Find<QAction>("WebsitevonVelmora1").trigger();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_FALSE(dialogs.opened[0].file);
    EXPECT_EQ(dialogs.opened[0].target, u"https://www.velmora.example/");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(WindowTest, InfoShowsTheSameAboutBoxEveryTime) {
    struct Seen {
        QStringList texts;
        int result;
    };
    std::vector<Seen> seen;
    // Runs inside each trigger of the info command below and plays the user: it shows the box,
    // reads its labels and closes it by key.
    dialogs.onAbout = [&seen, this] {
        QDialog& box = *about;
        box.show();
        Seen s;
        // This order fixes the indexes used below: 0 is ProductName, 1 Label3, 2 Label4 and 3
        // Version.
        for (const char* name :
             {"ProductName", "Label3", "Label4", "Version", "Copyright", "Label2", "Label1"}) {
            s.texts.append(box.findChild<QLabel*>(QString::fromLatin1(name))->text());
        }
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
        EXPECT_TRUE(ok->isDefault());
        QTest::keyClick(&box, Qt::Key_Return);  // Enter presses the default button
        s.result = box.result();
        EXPECT_FALSE(box.isVisible());
        seen.push_back(s);
    };
    EXPECT_FALSE(about->isVisible());  // created hidden
    Find<QAction>("info").trigger();
    Find<QAction>("info").trigger();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(dialogs.aboutShown, 2);
    EXPECT_EQ(seen[0].texts[0], QStringLiteral("Solvane Version ") + QString::fromLatin1(kVersion));
    EXPECT_EQ(seen[0].texts[1], QStringLiteral("Stellt das Datum von auf Festplatte "));
    EXPECT_EQ(seen[0].texts[2], QStringLiteral("gespeicherten E-Mails wieder her."));
    EXPECT_EQ(seen[0].texts[3], QStringLiteral("Freeware"));
    // Also covers the three labels whose wording is not checked above.
    EXPECT_EQ(seen[0].texts, seen[1].texts);
    EXPECT_EQ(seen[0].result, QDialog::Accepted);
}

TEST(AboutBox, HasTheFixedSizeTitleAndPlaces) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(box.size(), QSize(338, 238));
    // Equal minimum and maximum sizes keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 321, 193));
    EXPECT_EQ(box.OKButton->geometry(), QRect(131, 206, 75, 25));
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
    // The three lower lines are narrower than drawn; they stand centred on the middle of the
    // width they were drawn with (`drawn`), at the height they were drawn at.
    struct Case {
        QLabel* label;
        QPoint at;
        int pixels;
        bool bold;
        // Zero means the label must stand exactly at its point; otherwise only its height and its
        // centre are checked.
        int drawn = 0;
    };
    const std::vector<Case> cases = {
        {box.ProductName, {34, 17}, 16, true},      {box.Label3, {35, 50}, 13, true},
        {box.Label4, {39, 75}, 13, true},           {box.Version, {127, 106}, 13, true},
        {box.Copyright, {52, 139}, 11, false, 218}, {box.Label2, {97, 156}, 11, false, 134},
        {box.Label1, {103, 171}, 11, false, 118},
    };
    for (const Case& c : cases) {
        const std::string name = c.label->objectName().toStdString();
        // Positions count from the parent's corner, so the places in the table hold only inside
        // this panel.
        EXPECT_EQ(c.label->parentWidget(), box.Panel1) << name;
        if (c.drawn == 0) {
            EXPECT_EQ(c.label->pos(), c.at) << name;
        } else {
            EXPECT_EQ(c.label->y(), c.at.y()) << name;
            EXPECT_LE(std::abs(2 * c.label->x() + c.label->width() - (2 * c.at.x() + c.drawn)), 1)
                << name;
        }
        EXPECT_EQ(c.label->font().pixelSize(), c.pixels) << name;
        EXPECT_EQ(c.label->font().bold(), c.bold) << name;
        EXPECT_FALSE(c.label->text().isEmpty());
    }
    box.show();
    // The box must really be on screen first, or its being hidden after the close would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.close();  // the close box hides it like OK
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
}  // namespace solvane::qt::testing
