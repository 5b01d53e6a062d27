// "Hilfethemen": where the help PDF is looked for, and the messages when it can't be opened.
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

#include "WindowFixture.h"
#include "base/Paths.h"
#include "tests/support/TempDir.h"
#include "ui/shared/HelpPlaces.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::TempDir;

// A window started with `folder` as the working folder, as from a shell opened there.
std::unique_ptr<TMainForm> FormStartedIn(const std::string& folder, ui::Dialogs& dialogs) {
    char previous[4096];
    // The working folder belongs to the whole process, so it is remembered here and changed only
    // while the window is constructed. The window has to take its start folder in its constructor;
    // later it would see the old one.
    EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    auto form = std::make_unique<TMainForm>(dialogs);
    EXPECT_EQ(chdir(previous), 0);
    return form;
}

// Triggers the menu action by its object name, as choosing the entry would. The name has to exist
// in the form: findChild() returns null for an unknown one, and the result is used unchecked.
void ChooseHelp(TMainForm& form) {
    form.findChild<QAction*>(QStringLiteral("Hilfedatei1"))->trigger();
}

TEST(HelpCommand, OpensTheHelpFileOfTheStartFolder) {
    TempDir start;
    start.Write("Solvane-Hilfe.pdf", "%PDF");
    ScriptedDialogs dialogs;
    const auto form = FormStartedIn(start.path(), dialogs);

    // The start folder ends in a slash, and the target below still has just one before the file
    // name.
    EXPECT_EQ(form->StartFolder(), Q(start.path()) + u'/');
    ChooseHelp(*form);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // `file` tells a file from a web address; the website case further down expects false.
    EXPECT_TRUE(dialogs.opened[0].file);
    EXPECT_EQ(ToQString(dialogs.opened[0].target), Q(start.path()) + "/Solvane-Hilfe.pdf");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// The test program's folder stands for the program's: neither it nor the documentation
// folder found from it holds the help, so with an empty start folder there is none.
TEST(HelpCommand, SaysWhereItLookedWhenThereIsNoHelpFile) {
    const QString program = QCoreApplication::applicationDirPath();
    const QString doc = ToQString(WholePath(program.toStdU16String(), ui::DocFolderFromProgram()));
    // Both folders must be without the help file, or the command would find one there and never
    // reach the message this test is about.
    ASSERT_FALSE(QFileInfo::exists(program + "/Solvane-Hilfe.pdf"));
    ASSERT_FALSE(QFileInfo::exists(doc + "/Solvane-Hilfe.pdf"));
    TempDir start;
    ScriptedDialogs dialogs;
    const auto form = FormStartedIn(start.path(), dialogs);

    ChooseHelp(*form);
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message names the folders one to a line: start folder, program folder, documentation
    // folder.
    EXPECT_EQ(ToQString(dialogs.messages[0]),
              "Die Hilfedatei \"Solvane-Hilfe.pdf\" wurde nicht gefunden. Gesucht in:\n" +
                  Q(start.path()) + "\n" + program + "\n" + doc);
    EXPECT_TRUE(dialogs.errors.empty());
}

// The PDF and the website take the same course: one attempt to open the target, then one message
// that names it and no error box.
TEST(HelpCommand, WhatTheDesktopCannotOpenIsReported) {
    TempDir start;
    const std::string pdf = start.Write("Solvane-Hilfe.pdf", "%PDF");
    struct Case {
        const char* action;
        bool file;
        QString target;
        QString message;
    };
    const std::vector<Case> cases = {
        {"Hilfedatei1", true, Q(pdf),
         "Die Hilfedatei \"" + Q(pdf) +
             "\" ließ sich nicht öffnen. Ist ein Programm zum Anzeigen von PDF-Dateien "
             "eingerichtet?"},
        {"WebsitevonVelmora1", false, QStringLiteral("https://www.velmora.example/"),
         QStringLiteral("Die Website \"https://www.velmora.example/\" ließ sich nicht öffnen. "
                        "Ist ein Web-Browser eingerichtet?")},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        // The scripted desktop refuses, yet the attempt is still recorded in `opened`.
        dialogs.desktopOpens = false;
        // Dialogs and window are new for each case, so the counts start at zero. The window is
        // declared after the dialogs and so is destroyed before them.
        const auto form = FormStartedIn(start.path(), dialogs);
        form->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
        ASSERT_EQ(dialogs.opened.size(), 1u) << c.action;
        EXPECT_EQ(dialogs.opened[0].file, c.file) << c.action;
        EXPECT_EQ(ToQString(dialogs.opened[0].target), c.target) << c.action;
        EXPECT_EQ(Texts(dialogs.messages), QStringList{c.message}) << c.action;
        EXPECT_TRUE(dialogs.errors.empty()) << c.action;
    }
}

}  // namespace
}  // namespace solvane::qt::testing
