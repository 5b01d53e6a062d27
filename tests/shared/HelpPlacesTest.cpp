// Where both windows look for the help: the places in their order, paths made whole by each
// platform's rules, and which place holds the file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/Paths.h"
#include "base/Text.h"
#include "tests/support/TempDir.h"
#include "ui/shared/HelpPlaces.h"

namespace solvane::ui {
namespace {

using solvane::testing::PathOf;
using solvane::testing::TempDir;

// The folders come in their order, each joined by the platform; a place the platform calls
// the same as an earlier one (here: the same but for case) is given once.
TEST(HelpPlaces, TheFoldersComeInOrderEachPlaceOnce) {
    const JoinPath join = [](std::u16string_view folder, std::u16string_view relative) {
        return std::u16string(folder) + u'|' + std::u16string(relative);
    };
    const SamePathTest sameButCase = [](std::u16string_view one, std::u16string_view other) {
        const auto lower = [](char16_t c) {
            return c < 128 ? static_cast<char16_t>(std::tolower(c)) : c;
        };
        return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                          [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
    };
    const std::u16string name = u"Solvane-Hilfe.pdf";
    const std::u16string doc = DocFolderFromProgram() + u'/' + name;
    struct Case {
        std::u16string_view start, program;
        std::vector<std::u16string> expected;
    };
    const std::vector<Case> cases = {
        {u"S", u"P", {u"S|" + name, u"P|" + name, u"P|" + doc}},
        {u"", u"P", {u"P|" + name, u"P|" + doc}},
        {u"S", u"", {u"S|" + name}},
        {u"", u"", {}},
        {u"p", u"P", {u"p|" + name, u"P|" + doc}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpFileCandidates(c.start, c.program, join, sameButCase), c.expected)
            << std::string(c.start.begin(), c.start.end());
    }
    EXPECT_EQ(DocFolderFromProgram().find(u'\\'), std::u16string::npos);
}

// The places made whole by POSIX rules, as the Qt window on Linux has them. The
// documentation folder is found from the program's folder, so an installation under any
// prefix finds its own help; a place that comes twice is looked at once.
TEST(HelpPlaces, IsLookedForInTheStartFolderBesideTheProgramAndInTheDocumentation) {
    const JoinPath join = [](std::u16string_view folder, std::u16string_view relative) {
        return WholePath(folder, relative, kPosixPaths);
    };
    const SamePathTest same = [](std::u16string_view one, std::u16string_view other) {
        return SamePath(one, other, kPosixPaths);
    };
    struct Case {
        std::u16string_view start, program;
        std::vector<std::u16string> expected;
    };
    const std::vector<Case> cases = {
        {u"/home/anna/",
         u"/usr/bin",
         {u"/home/anna/Solvane-Hilfe.pdf", u"/usr/bin/Solvane-Hilfe.pdf",
          u"/usr/share/doc/solvane/Solvane-Hilfe.pdf"}},
        {u"/tmp/",
         u"/opt/solvane/bin",
         {u"/tmp/Solvane-Hilfe.pdf", u"/opt/solvane/bin/Solvane-Hilfe.pdf",
          u"/opt/solvane/share/doc/solvane/Solvane-Hilfe.pdf"}},
        // Started in the program's own folder: that place is tried once.
        {u"/usr/bin/",
         u"/usr/bin",
         {u"/usr/bin/Solvane-Hilfe.pdf", u"/usr/share/doc/solvane/Solvane-Hilfe.pdf"}},
        // No start folder (the working folder could not be found out).
        {u"",
         u"/usr/bin",
         {u"/usr/bin/Solvane-Hilfe.pdf", u"/usr/share/doc/solvane/Solvane-Hilfe.pdf"}},
    };
    ASSERT_EQ(DocFolderFromProgram(), u"../share/doc/solvane") << "the build's install folders";
    for (const Case& c : cases) {
        EXPECT_EQ(HelpFileCandidates(c.start, c.program, join, same), c.expected)
            << NarrowName(c.start);
    }
}

// Paths are made whole by text alone, by the rules of either platform (each is checked here
// on any machine): the platform's separator, none twice, "." left out, ".." taking away the
// name before it but never the root.
TEST(HelpPlaces, APathIsMadeWholeByThePlatformsRules) {
    struct Case {
        PathRules rules;
        std::u16string_view folder, relative, expected;
    };
    const std::vector<Case> cases = {
        {kPosixPaths, u"/usr/bin", u"Solvane-Hilfe.pdf", u"/usr/bin/Solvane-Hilfe.pdf"},
        {kPosixPaths, u"/home/anna/", u"x.pdf", u"/home/anna/x.pdf"},
        {kPosixPaths, u"/usr/bin", u"../share/doc/solvane/x.pdf", u"/usr/share/doc/solvane/x.pdf"},
        {kPosixPaths, u"/opt//a/./b", u"../../c", u"/opt/c"},
        {kPosixPaths, u"/", u"x.pdf", u"/x.pdf"},
        {kPosixPaths, u"/bin", u"../../../x.pdf", u"/x.pdf"},
        {kPosixPaths, u"a\\b", u"x", u"a\\b/x"},  // a backslash is part of a POSIX name
        {kPosixPaths, u"rel", u"../../x", u"../x"},
        {kWindowsPaths, u"C:\\Programme\\Solvane", u"Solvane-Hilfe.pdf",
         u"C:\\Programme\\Solvane\\Solvane-Hilfe.pdf"},
        {kWindowsPaths, u"C:\\Programme\\Solvane\\", u"../share/doc/solvane/x.pdf",
         u"C:\\Programme\\share\\doc\\solvane\\x.pdf"},
        {kWindowsPaths, u"C:/Users/anna", u"x.pdf", u"C:\\Users\\anna\\x.pdf"},
        {kWindowsPaths, u"C:\\", u"..\\x.pdf", u"C:\\x.pdf"},
        {kWindowsPaths, u"\\\\server\\share\\bin", u"../../x.pdf", u"\\\\server\\share\\x.pdf"},
        {kWindowsPaths, u"\\\\server\\share", u"x.pdf", u"\\\\server\\share\\x.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WholePath(c.folder, c.relative, c.rules), c.expected)
            << NarrowName(c.folder) << " + " << NarrowName(c.relative);
    }
}

TEST(HelpPlaces, SamePlacesAndFoldersFollowThePlatform) {
    EXPECT_TRUE(SamePath(u"C:\\Programme\\x.pdf", u"c:\\PROGRAMME\\x.PDF", kWindowsPaths));
    EXPECT_FALSE(SamePath(u"C:\\Programme\\x.pdf", u"C:\\Programme\\y.pdf", kWindowsPaths));
    EXPECT_FALSE(SamePath(u"C:\\a", u"C:\\ab", kWindowsPaths));
    EXPECT_FALSE(SamePath(u"/home/Anna/x.pdf", u"/home/anna/x.pdf", kPosixPaths));
    EXPECT_TRUE(SamePath(u"/home/anna/x.pdf", u"/home/anna/x.pdf", kPosixPaths));

    EXPECT_EQ(FolderOf(u"/usr/bin/x.pdf", kPosixPaths), u"/usr/bin");
    EXPECT_EQ(FolderOf(u"/x.pdf", kPosixPaths), u"/");
    EXPECT_EQ(FolderOf(u"C:\\Programme\\x.pdf", kWindowsPaths), u"C:\\Programme");
    EXPECT_EQ(FolderOf(u"x.pdf", kPosixPaths), u"");
}

// The help is looked for in the start folder, beside the program and in the documentation
// folder found from it; the first place that holds the file wins, and the folders looked in
// come in that order.
TEST(HelpPlaces, TheFirstPlaceThatHoldsTheFileWins) {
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
        const std::u16string program = WidenName(root.MakeFolder("prefix/bin"));
        const std::u16string places[] = {WidenName(root.MakeFolder("home")), program,
                                         WholePath(program, DocFolderFromProgram())};
        std::filesystem::create_directories(PathOf(NarrowName(places[kDoc])));
        const auto pdf = [&](Place p) { return WholePath(places[p], u"Solvane-Hilfe.pdf"); };
        for (Place p : c.files) std::ofstream(PathOf(NarrowName(pdf(p)))) << "%PDF";
        for (Place p : c.folders) std::filesystem::create_directory(PathOf(NarrowName(pdf(p))));

        const HelpLookup help = LookUpHelp(places[kStart] + kPlatformPaths.separator, program);
        EXPECT_EQ(help.folders, std::vector<std::u16string>(std::begin(places), std::end(places)))
            << c.what;
        if (c.expected == kNone) {
            EXPECT_EQ(help.found, std::nullopt) << c.what;
        } else {
            EXPECT_EQ(help.found, pdf(c.expected)) << c.what;
        }
    }
}

TEST(HelpPlaces, ALinkToTheFileCountsButABrokenOneOrAFifoDoesNot) {
#ifdef _WIN32
    GTEST_SKIP() << "links need rights a test doesn't have on Windows";
#else
    TempDir root;
    const std::string pdf = root.Write("doc/Solvane-Hilfe.pdf", "%PDF");
    root.MakeFolder("good");
    root.MakeFolder("broken");
    std::filesystem::create_symlink(pdf, root / "good/Solvane-Hilfe.pdf");
    std::filesystem::create_symlink(root / "missing.pdf", root / "broken/Solvane-Hilfe.pdf");
    EXPECT_EQ(LookUpHelp(WidenName(root / "good"), u"").found,
              WidenName(root / "good/Solvane-Hilfe.pdf"));
    EXPECT_EQ(LookUpHelp(WidenName(root / "broken"), u"").found, std::nullopt);
    // A viewer handed a FIFO would wait on it for ever.
    root.MakeFolder("fifo");
    ASSERT_EQ(::mkfifo((root / "fifo/Solvane-Hilfe.pdf").c_str(), 0600), 0);
    EXPECT_EQ(LookUpHelp(WidenName(root / "fifo"), u"").found, std::nullopt);
#endif
}

}  // namespace
}  // namespace solvane::ui
