// "Hilfethemen": where the help PDF is looked for, and the messages when it can't be opened.
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <filesystem>

#include "WindowFixture.h"
#include "tests/support/TempDir.h"
#include "ui/qt/HelpFile.h"

namespace solvane::qt::testing {
namespace {

using solvane::testing::TempDir;

// A window started with `folder` as the working folder, as from a shell opened there.
std::unique_ptr<TMainForm> FormStartedIn(const std::string& folder, ui::Dialogs& dialogs) {
    char previous[4096];
    EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    auto form = std::make_unique<TMainForm>(dialogs);
    EXPECT_EQ(chdir(previous), 0);
    return form;
}

void ChooseHelp(TMainForm& form) {
    form.findChild<QAction*>(QStringLiteral("Hilfedatei1"))->trigger();
}

TEST(HelpFile, IsLookedForInTheStartFolderBesideTheProgramAndInTheDocumentation) {
    struct Case {
        QString start, program;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"/home/anna/",
         "/usr/bin",
         {"/home/anna/Solvane-Hilfe.pdf", "/usr/bin/Solvane-Hilfe.pdf",
          "/usr/share/doc/solvane/Solvane-Hilfe.pdf"}},
        // Installed under another prefix, the documentation is found from the program.
        {"/tmp/",
         "/opt/solvane/bin",
         {"/tmp/Solvane-Hilfe.pdf", "/opt/solvane/bin/Solvane-Hilfe.pdf",
          "/opt/solvane/share/doc/solvane/Solvane-Hilfe.pdf"}},
        // Started in the program's own folder: that place is tried once.
        {"/usr/bin/",
         "/usr/bin",
         {"/usr/bin/Solvane-Hilfe.pdf", "/usr/share/doc/solvane/Solvane-Hilfe.pdf"}},
        // No start folder (the working folder could not be found out).
        {"",
         "/usr/bin",
         {"/usr/bin/Solvane-Hilfe.pdf", "/usr/share/doc/solvane/Solvane-Hilfe.pdf"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpFileCandidates(c.start, c.program), c.expected) << c.start.toStdString();
    }
}

TEST(HelpFile, TheFirstPlaceThatHoldsTheFileWins) {
    enum Place { kStart, kProgram, kDoc, kNone };
    struct Case {
        const char* what;
        std::vector<Place> files;    // places that hold the PDF
        std::vector<Place> folders;  // places that hold a folder of that name
        Place expected;
    };
    const std::vector<Case> cases = {
        {"every place", {kStart, kProgram, kDoc}, {}, kStart},
        {"beside the program and installed", {kProgram, kDoc}, {}, kProgram},
        {"installed only", {kDoc}, {}, kDoc},
        {"nowhere", {}, {}, kNone},
        {"a folder of that name doesn't count", {kDoc}, {kStart, kProgram}, kDoc},
    };
    for (const Case& c : cases) {
        TempDir root;
        const std::string relative[] = {"home", "prefix/bin", "prefix/share/doc/solvane"};
        std::vector<std::string> places;
        for (const std::string& folder : relative) places.push_back(root.MakeFolder(folder));
        for (Place p : c.files) root.Write(relative[p] + "/Solvane-Hilfe.pdf", "%PDF");
        for (Place p : c.folders) root.MakeFolder(relative[p] + "/Solvane-Hilfe.pdf");
        const std::optional<QString> found =
            FindHelpFile(HelpFileCandidates(Q(places[kStart]) + u'/', Q(places[kProgram])));
        if (c.expected == kNone) {
            EXPECT_EQ(found, std::nullopt) << c.what;
        } else {
            EXPECT_EQ(found, Q(places[c.expected]) + "/Solvane-Hilfe.pdf") << c.what;
        }
    }
}

TEST(HelpFile, ALinkToTheFileCountsAndABrokenOneDoesNot) {
    TempDir root;
    const std::string pdf = root.Write("doc/Solvane-Hilfe.pdf", "%PDF");
    root.MakeFolder("good");
    root.MakeFolder("broken");
    std::filesystem::create_symlink(pdf, root / "good/Solvane-Hilfe.pdf");
    std::filesystem::create_symlink(root / "missing.pdf", root / "broken/Solvane-Hilfe.pdf");
    EXPECT_EQ(FindHelpFile({Q(root / "good/Solvane-Hilfe.pdf")}),
              Q(root / "good/Solvane-Hilfe.pdf"));
    EXPECT_EQ(FindHelpFile({Q(root / "broken/Solvane-Hilfe.pdf")}), std::nullopt);
}

TEST(HelpCommand, OpensTheHelpFileOfTheStartFolder) {
    TempDir start;
    start.Write("Solvane-Hilfe.pdf", "%PDF");
    ScriptedDialogs dialogs;
    const auto form = FormStartedIn(start.path(), dialogs);

    EXPECT_EQ(form->StartFolder(), Q(start.path()) + u'/');
    ChooseHelp(*form);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_TRUE(dialogs.opened[0].file);
    EXPECT_EQ(ToQString(dialogs.opened[0].target), Q(start.path()) + "/Solvane-Hilfe.pdf");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// The test program's folder stands for the program's: neither it nor the documentation
// folder found from it holds the help, so with an empty start folder there is none.
TEST(HelpCommand, SaysWhereItLookedWhenThereIsNoHelpFile) {
    const QString program = QCoreApplication::applicationDirPath();
    ASSERT_FALSE(QFileInfo::exists(program + "/Solvane-Hilfe.pdf"));
    ASSERT_FALSE(QFileInfo::exists(InstalledDocFolder(program) + "/Solvane-Hilfe.pdf"));
    TempDir start;
    ScriptedDialogs dialogs;
    const auto form = FormStartedIn(start.path(), dialogs);

    ChooseHelp(*form);
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(ToQString(dialogs.messages[0]),
              "Die Hilfedatei \"Solvane-Hilfe.pdf\" wurde nicht gefunden. Gesucht in:\n" +
                  Q(start.path()) + "\n" + program + "\n" + InstalledDocFolder(program));
    EXPECT_TRUE(dialogs.errors.empty());
}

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
        dialogs.desktopOpens = false;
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
