// Collecting mail files from fixture trees in temporary folders.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <string>
#include <vector>

#include "base/Text.h"
#include "files/MailFileCollection.h"
#include "os/Folders.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MailFiles.h"
#include "tests/support/TempDir.h"
#include "texts/Outcome.h"

namespace solvane {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// The separator the collection writes ("\\" on Windows), as a text to build expected lines.
const std::u16string kSep(1, static_cast<char16_t>(os::kPathSeparator));

// Records the lines and checks that every change happens inside an update.
class RecordingTarget : public LineTarget {
  public:
    void BeginUpdate() override {
        ++depth;
        ++begins;
    }
    void EndUpdate() override { --depth; }
    void Clear() override {
        EXPECT_GT(depth, 0) << "Clear outside an update";
        lines.clear();
    }
    void Add(std::u16string_view line) override {
        EXPECT_GT(depth, 0) << "Add outside an update";
        lines.emplace_back(line);
    }
    void LeftOut(std::u16string_view path, LeftOutReason reason) override {
        leftOut.emplace_back(path);
        reasons.push_back(reason);
    }

    std::vector<std::u16string> lines;
    std::vector<std::u16string> leftOut;
    std::vector<LeftOutReason> reasons;
    int depth = 0;
    int begins = 0;
};

// The lines as file-system paths relative to `root` ("/" + name for lines outside it),
// written with "/" whatever the platform's separator.
Lines Relative(const std::vector<std::u16string>& lines, const TempDir& root) {
    const std::string prefix = root.path() + os::kPathSeparator;
    Lines relative;
    for (const std::u16string& line : lines) {
        const std::string narrow = NarrowName(line);
        std::string path = narrow.starts_with(prefix) ? narrow.substr(prefix.size()) : "/" + narrow;
        std::replace(path.begin(), path.end(), os::kPathSeparator, '/');
        relative.push_back(path);
    }
    return relative;
}

Lines Collect(const TempDir& root, bool recurse, std::u16string_view mask = u"*.eml",
              int listers = kDefaultListers) {
    RecordingTarget target;
    const auto label =
        CollectMailFiles(WidenName(root.path()), mask, target, recurse, true, listers);
    EXPECT_TRUE(label.has_value());
    EXPECT_EQ(target.depth, 0);
    EXPECT_EQ(target.begins, 1);
    return Relative(target.lines, root);
}

TEST(MatchesMask, WildcardsAndAsciiCase) {
    struct Case {
        std::u16string_view name;
        std::u16string_view mask;
        bool matches;
    };
    const std::vector<Case> cases = {
        {u"a.eml", u"*.eml", true},
        {u"Brief.EML", u"*.eml", true},
        {u"x.Eml", u"*.EML", true},
        {u".eml", u"*.eml", true},
        {u"\u00C4rger.eml", u"*.eml", true},
        {u"a.emlx", u"*.eml", false},
        {u"a.eml.bak", u"*.eml", false},
        {u"eml", u"*.eml", false},
        {u"a.em", u"*.eml", false},
        {u"\u00C4.eml", u"\u00E4.eml", false},  // only ASCII letters fold
        {u"ab", u"a?", true},
        {u"a", u"a?", false},
        {u"abc", u"a?", false},
        {u"mail.2005.eml", u"*.*.eml", true},
        {u"aXbXc.eml", u"a*b*c.eml", true},
        {u"aXbXd.eml", u"a*b*c.eml", false},
        {u"abab.eml", u"*ab.eml", true},
        {u"", u"*", true},
        {u"", u"", true},
        {u"a", u"", false},
        {u"anything", u"**", true},
        {u"[a].eml", u"[a].eml", true},
        {u"x\u00C4.eml", u"*\u00E4.eml", false},
        {u"a.eml", u"*A.EML", true},
        {u"", u"*.eml", false},
        {u"x", u"*x", true},
        {u"x.eml", u"*x.eml", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches)
            << NarrowName(c.name) << " / " << NarrowName(c.mask);
    }
}

TEST(CollectMailFiles, OwnFilesFirstThenEachSubfolderInNameOrder) {
    const TempDir dir;
    for (const char* path : {"b.eml", "a.eml", "c.txt", "Sub2/d.eml", "Sub1/g.eml", "Sub1/e.eml",
                             "Sub1/Deep/f.eml", "NoMail/Inner/h.eml", "NoMail/readme.txt"}) {
        dir.Write(path, "x");
    }
    dir.MakeFolder("Empty");
    EXPECT_EQ(Collect(dir, true), (Lines{"a.eml", "b.eml", "NoMail/Inner/h.eml", "Sub1/e.eml",
                                         "Sub1/g.eml", "Sub1/Deep/f.eml", "Sub2/d.eml"}));
    EXPECT_EQ(Collect(dir, false), (Lines{"a.eml", "b.eml"}));
}

// A target that asks to stop once it holds `stopAt` lines gets exactly the first `stopAt`
// lines of the complete list, and is not asked again after its first yes.
TEST(CollectMailFiles, StopKeepsTheBeginningOfTheCompleteList) {
    class StoppingTarget : public RecordingTarget {
      public:
        explicit StoppingTarget(std::size_t stopAt) : stopAt_(stopAt) {}
        bool StopRequested() override {
            ++asks;
            if (lines.size() < stopAt_) return false;
            ++yes;
            return true;
        }
        int asks = 0;
        int yes = 0;

      private:
        std::size_t stopAt_;
    };
    const TempDir dir;
    for (const char* path : {"b.eml", "a.eml", "c.txt", "Sub2/d.eml", "Sub1/g.eml", "Sub1/e.eml",
                             "Sub1/Deep/f.eml", "Sub3/h.eml"}) {
        dir.Write(path, "x");
    }
    const Lines complete = {"a.eml",           "b.eml",      "Sub1/e.eml", "Sub1/g.eml",
                            "Sub1/Deep/f.eml", "Sub2/d.eml", "Sub3/h.eml"};
    for (std::size_t stopAt = 0; stopAt <= complete.size(); ++stopAt) {
        SCOPED_TRACE(stopAt);
        StoppingTarget target(stopAt);
        const auto label =
            FolderLabelText(CollectMailFiles(WidenName(dir.path()), u"*.eml", target, true, true));
        EXPECT_EQ(label, u"Auch Unterordner von: " + WidenName(dir.path()) + kSep);
        EXPECT_EQ(target.depth, 0);
        const Lines expected(complete.begin(), complete.begin() + static_cast<long>(stopAt));
        EXPECT_EQ(Relative(target.lines, dir), expected);
        EXPECT_LE(target.yes, 1);
        // Only a target that stopped the collection before its end said yes.
        if (stopAt < complete.size()) {
            EXPECT_EQ(target.yes, 1);
        }
    }
    StoppingTarget never(complete.size() + 1);
    (void)CollectMailFiles(WidenName(dir.path()), u"*.eml", never, true, true);
    EXPECT_EQ(Relative(never.lines, dir), complete);
    EXPECT_GT(never.asks, 0);
    EXPECT_EQ(never.yes, 0);
}

TEST(CollectMailFiles, MatchesIgnoringAsciiCaseAndListsDotFilesInByteOrder) {
    const TempDir dir;
    for (const char* path : {"Brief.EML", "x.Eml", ".eml", ".hidden.eml", "a.emlx", "eml",
                             "a.eml.bak", "z.eml", "\xC3\xA4.eml", "_.eml", "y.eml/in.eml"}) {
        dir.Write(path, "x");
    }
    // A folder named like a mail file is never a line of its own.
    const Lines own = {".eml",  ".hidden.eml", "Brief.EML",   "_.eml",
                       "x.Eml", "z.eml",       "\xC3\xA4.eml"};
    Lines all = own;
    all.push_back("y.eml/in.eml");
    EXPECT_EQ(Collect(dir, false), own);
    EXPECT_EQ(Collect(dir, true), all);
}

TEST(CollectMailFiles, ListsOnlyFilesAndFoldersLinksResolved) {
    if (!testing::CanMakeFifos()) GTEST_SKIP() << "no FIFOs and Unix sockets on Windows";
    const TempDir dir;
    const TempDir outside;
    outside.Write("o.eml", "x");
    dir.Write("real.eml", "x");
    testing::MakeFifo(dir / "pipe.eml");
    testing::MakeSocket(dir / "sock.eml");
    testing::MakeLink(dir / "gone.eml", dir / "dangling.eml");
    testing::MakeLink(dir / "real.eml", dir / "link.eml");
    testing::MakeLink(outside.path(), dir / "elsewhere");
    testing::MakeLink(outside / "o.eml", dir / "o.eml.lnk");  // the mask applies to the link name
    EXPECT_EQ(Collect(dir, true), (Lines{"link.eml", "real.eml", "elsewhere/o.eml"}));
}

TEST(CollectMailFiles, ScansEachFolderOnceSoLinkCyclesEnd) {
    // Windows' own cycles (junctions) are made in tests/os/OsWin32Test.cpp.
    if (!testing::CanMakeLinks()) GTEST_SKIP() << "no symbolic links on this system";
    const TempDir dir;
    dir.Write("r.eml", "x");
    dir.Write("A/a.eml", "x");
    dir.Write("Z/z.eml", "x");
    testing::MakeLink("..", dir / "A/up");
    testing::MakeLink(".", dir / "A/self");
    testing::MakeLink(dir / "A", dir / "B");
    // Reached first through the link, the folder is not listed again under its own name.
    testing::MakeLink("Z", dir / "0");
    EXPECT_EQ(Collect(dir, true), (Lines{"r.eml", "0/z.eml", "A/a.eml"}));
}

TEST(CollectMailFiles, PassesOverNamesWithALineBreak) {
    const TempDir dir;
    for (const char* path : {"d\xE2\x80\xA8.eml", "e\xE2\x80\xA9.eml", "ok.eml",
                             "sep\xE2\x80\xA8/y.eml", "good/y.eml"}) {
        dir.Write(path, "x");
    }
#ifdef _WIN32
    // Windows names can't hold control characters such as LF and CR; U+2028 and U+2029
    // remain. The chosen folder below breaks its line with U+2028 there.
    const char* const brokenFolder =
        "root\xE2\x80\xA8"
        "folder";
#else
    for (const char* path : {"a\nb.eml", "c\r.eml", "bad\nfolder/x.eml"}) dir.Write(path, "x");
    const char* const brokenFolder = "root\nfolder";
#endif
    EXPECT_EQ(Collect(dir, true), (Lines{"ok.eml", "good/y.eml"}));

    // Each is left out and told, in name order after the folder's files; a file that is
    // no mail file is no loss.
    dir.Write("no\xE2\x80\xA8mail.txt", "x");
    RecordingTarget all;
    (void)CollectMailFiles(WidenName(dir.path()), u"*.eml", all, true, true);
#ifdef _WIN32
    const Lines leftOut = {"d\xE2\x80\xA8.eml", "e\xE2\x80\xA9.eml", "sep\xE2\x80\xA8"};
#else
    const Lines leftOut = {"a\nb.eml",          "bad\nfolder",       "c\r.eml",
                           "d\xE2\x80\xA8.eml", "e\xE2\x80\xA9.eml", "sep\xE2\x80\xA8"};
#endif
    EXPECT_EQ(Relative(all.leftOut, dir), leftOut);
    EXPECT_EQ(all.reasons, std::vector<LeftOutReason>(leftOut.size(), LeftOutReason::LineBreak));

    // A chosen folder with a line break would break every line: nothing is listed.
    dir.Write(std::string(brokenFolder) + "/m.eml", "x");
    RecordingTarget target;
    const auto label =
        CollectMailFiles(WidenName(dir / brokenFolder), u"*.eml", target, true, true);
    EXPECT_TRUE(label.has_value());
    EXPECT_TRUE(target.lines.empty());
    EXPECT_EQ(Relative(target.leftOut, dir), Lines{brokenFolder});
}

TEST(CollectMailFiles, NamesThatAreNotUtf8LeadBackToTheirFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16, so every one has a UTF-8 form";
#endif
    const TempDir dir;
    const std::string content = "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n";
    dir.Write("caf\xE9.eml", content);
    dir.Write("alt\xE4/M\xFCller.eml", content);
    RecordingTarget target;
    (void)CollectMailFiles(WidenName(dir.path()), u"*.eml", target, true, true);
    ASSERT_EQ(Relative(target.lines, dir), (Lines{"caf\xE9.eml", "alt\xE4/M\xFCller.eml"}));
    EXPECT_NE(target.lines[0].find(u'\xDCE9'), std::u16string::npos);
    for (const std::u16string& line : target.lines) {
        EXPECT_EQ(testing::ExcerptBytesAt(line), content);
        EXPECT_NE(testing::FileModDateAt(line), 0.0);
    }
}

// A target that keeps its lines narrow takes the narrow form the collection hands over
// instead of narrowing each line itself: that form must be the line's own narrow form, for
// every name the file system holds, so the line leads to its file.
class NarrowRecordingTarget : public RecordingTarget {
  public:
    void AddPath(PathPair path) override {
        Add(path.shown);
        narrowLines.emplace_back(path.system);
    }
    std::vector<std::string> narrowLines;
};

TEST(CollectMailFiles, HandsEachLineWithItsOwnNarrowForm) {
    const TempDir dir;
    std::vector<std::string> names = {"a.eml", "\xC3\xA4rger/M\xC3\xBCller.eml",
                                      "tief/er/\xCE\xB5.eml", "tief/z.EML"};
#ifndef _WIN32
    names.push_back("caf\xE9/\xFF.eml");  // bytes that are no UTF-8
#endif
    for (const std::string& name : names) dir.Write(name, "x");
    NarrowRecordingTarget target;
    (void)CollectMailFiles(WidenName(dir.path()), u"*.eml", target, true, true);
    ASSERT_EQ(target.lines.size(), names.size());
    ASSERT_EQ(target.narrowLines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(target.narrowLines[i], NarrowName(target.lines[i]));
        EXPECT_EQ(testing::ExcerptBytesAt(WidenName(target.narrowLines[i])), "x");
    }
}

TEST(CollectMailFiles, LabelNamesTheFolderWithItsSeparator) {
    const TempDir dir;
    dir.Write("m.eml", "x");
    const std::u16string base = WidenName(dir.path());
    struct Case {
        std::u16string folder;
        bool recurse;
        std::u16string label;
    };
    const std::vector<Case> cases = {
        {base, true, u"Auch Unterordner von: " + base + kSep},
        {base + kSep, true, u"Auch Unterordner von: " + base + kSep},
        {base, false, u"Ohne Unterordner: " + base + kSep},
        {base + kSep, false, u"Ohne Unterordner: " + base + kSep},
        // A folder that doesn't exist still names itself; the list stays empty.
        {base + kSep + u"missing", false, u"Ohne Unterordner: " + base + kSep + u"missing" + kSep},
        // The system would take this path up to the NUL: it names no folder at all.
        {base + std::u16string(u"\0x", 2), false,
         u"Ohne Unterordner: " + base + std::u16string(u"\0x", 2) + kSep},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        const auto label =
            FolderLabelText(CollectMailFiles(c.folder, u"*.eml", target, c.recurse, true));
        ASSERT_TRUE(label.has_value()) << NarrowName(c.folder);
        EXPECT_EQ(*label, c.label);
        // Only the two names of no folder: the random name of the temporary folder may
        // itself end in "x".
        const bool missing = c.folder.ends_with(kSep + u"missing") ||
                             c.folder.ends_with(std::u16string_view(u"\0x", 2));
        EXPECT_EQ(target.lines, missing ? std::vector<std::u16string>{}
                                        : std::vector<std::u16string>{base + kSep + u"m.eml"});
    }
}

TEST(CollectMailFiles, EmptyFolderTextScansNothing) {
    struct Case {
        bool clearFirst;
        std::size_t linesLeft;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        RecordingTarget target;
        target.lines = {u"old line"};
        EXPECT_FALSE(CollectMailFiles(u"", u"*.eml", target, true, c.clearFirst).has_value());
        EXPECT_EQ(target.lines.size(), c.linesLeft);
        EXPECT_EQ(target.begins, 1);
        EXPECT_EQ(target.depth, 0);
    }
}

TEST(CollectMailFiles, WithoutClearFirstAppendsBehindTheOldLines) {
    const TempDir dir;
    dir.Write("m.eml", "x");
    RecordingTarget target;
    target.lines = {u"typed by hand"};
    (void)CollectMailFiles(WidenName(dir.path()), u"*.eml", target, false, false);
    EXPECT_EQ(target.lines,
              (std::vector<std::u16string>{u"typed by hand", WidenName(dir / "m.eml")}));
}

TEST(CollectMailFiles, EndsTheUpdateWhenAddingFails) {
    class FailingTarget : public RecordingTarget {
      public:
        void Add(std::u16string_view) override { throw std::bad_alloc(); }
    };
    const TempDir dir;
    dir.Write("m.eml", "x");
    FailingTarget target;
    EXPECT_THROW((void)CollectMailFiles(WidenName(dir.path()), u"*.eml", target, true, true),
                 std::bad_alloc);
    EXPECT_EQ(target.begins, 1);
    EXPECT_EQ(target.depth, 0);
}

#ifndef _WIN32
// Runs the collection as an unprivileged user when we are root (as in CI), since root reads
// every folder whatever its permission bits say. Nullopt when that user can't be taken on.
// `listers` as for CollectMailFiles.
std::optional<Lines> CollectWithoutPrivileges(const TempDir& root, int listers = kDefaultListers) {
    if (::geteuid() != 0) return Collect(root, true, u"*.eml", listers);
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
        // A private temporary folder (TMPDIR) keeps that user out of the whole fixture.
        if (::access(root.path().c_str(), R_OK | X_OK) != 0) ::_exit(77);
        class PlainTarget : public LineTarget {
          public:
            void BeginUpdate() override {}
            void EndUpdate() override {}
            void Clear() override {}
            void Add(std::u16string_view line) override { text += NarrowName(line) + '\n'; }
            void LeftOut(std::u16string_view path, LeftOutReason reason) override {
                if (reason == LeftOutReason::Unreadable) text += NarrowName(path) + " (!)\n";
            }
            std::string text;
        } target;
        (void)CollectMailFiles(WidenName(root.path()), u"*.eml", target, true, true, listers);
        const bool written = ::write(fds[1], target.text.data(), target.text.size()) ==
                             static_cast<ssize_t>(target.text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    std::array<char, 4096> chunk{};
    for (ssize_t n; (n = ::read(fds[0], chunk.data(), chunk.size())) > 0;) {
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::vector<std::u16string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(WidenName(text.substr(start, end - start)));
    }
    return Relative(lines, root);
}

#endif

#ifndef _WIN32
// Mail files and folders whose paths the system would refuse are left out and told; the
// rest of their folder is listed. A folder of 20 levels of 200-byte names lies just below
// PATH_MAX (4096 bytes).
TEST(CollectMailFiles, LeavesOutPathsLongerThanTheSystemTakes) {
    const TempDir dir;
    const std::string level(200, 'd');
    int fd = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string relative;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
        const int next = ::openat(fd, level.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        relative += level + "/";
    }
    ASSERT_LT(dir.path().size() + 1 + relative.size() + 8, std::size_t{PATH_MAX});
    const std::string longFile(100, 'x');
    const std::string longFolder(100, 'e');
    ASSERT_EQ(::mkdirat(fd, longFolder.c_str(), 0755), 0);
    for (const std::string& name : {std::string("a.eml"), longFile + ".eml"}) {
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    RecordingTarget target;
    (void)CollectMailFiles(WidenName(dir.path()), u"*.eml", target, true, true);
    // Taken away again: the fixture's removal walks whole paths.
    (void)::unlinkat(fd, (longFile + ".eml").c_str(), 0);
    (void)::unlinkat(fd, longFolder.c_str(), AT_REMOVEDIR);
    ::close(fd);
    EXPECT_EQ(Relative(target.lines, dir), Lines{relative + "a.eml"});
    EXPECT_EQ(Relative(target.leftOut, dir),
              (Lines{relative + longFolder, relative + longFile + ".eml"}));
    EXPECT_EQ(target.reasons, std::vector<LeftOutReason>(2, LeftOutReason::PathTooLong));
}
#endif

TEST(CollectMailFiles, SkipsAnUnreadableFolderAndScansItsSiblings) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits are POSIX's; a Windows folder is shut by its access "
                    "list, which Wine doesn't keep";
#else
    const TempDir dir;
    for (const char* path : {"A/a.eml", "Locked/l.eml", "Locked/Inner/i.eml", "Z/z.eml"}) {
        dir.Write(path, "x");
    }
    testing::ChangeMode(dir.path(), 0755);  // let the unprivileged user in
    testing::ChangeMode(dir / "Locked", 0);
    const std::optional<Lines> lines = CollectWithoutPrivileges(dir);
    if (!lines) GTEST_SKIP() << "running as root and no unprivileged user could be taken on";
    EXPECT_EQ(*lines, (Lines{"A/a.eml", "Locked (!)", "Z/z.eml"}));
#endif
}

// ---- The walk with listers ahead of it gives what the walk alone gives. ----

// Everything a collection told its target: the lines, the left-out paths and their reasons,
// and how often it was asked whether to stop.
struct Told {
    Lines lines;
    Lines leftOut;
    std::vector<LeftOutReason> reasons;
    int asks = 0;
    friend bool operator==(const Told&, const Told&) = default;
};

// With `stopAt`, the target asks to stop once it holds that many lines.
Told CollectTold(const TempDir& root, int listers, std::size_t stopAt = SIZE_MAX) {
    class AskingTarget : public RecordingTarget {
      public:
        explicit AskingTarget(std::size_t stopAt) : stopAt_(stopAt) {}
        bool StopRequested() override {
            ++asks;
            return lines.size() >= stopAt_;
        }
        int asks = 0;

      private:
        std::size_t stopAt_;
    } target(stopAt);
    (void)CollectMailFiles(WidenName(root.path()), u"*.eml", target, true, true, listers);
    EXPECT_EQ(target.depth, 0);
    return {Relative(target.lines, root), Relative(target.leftOut, root), target.reasons,
            target.asks};
}

// The tree below `root` collected with listers, also stopped half-way, against the walk alone.
void ExpectTheWalkAlonesResult(const TempDir& root,
                               const std::vector<int>& listerCounts = {2, 8, 64}) {
    const Told alone = CollectTold(root, 1);
    ASSERT_FALSE(alone.lines.empty());
    const std::size_t half = alone.lines.size() / 2;
    const Told halfAlone = CollectTold(root, 1, half);
    ASSERT_EQ(halfAlone.lines.size(), half);
    for (const int listers : listerCounts) {
        SCOPED_TRACE(listers);
        EXPECT_EQ(CollectTold(root, listers), alone);
        EXPECT_EQ(CollectTold(root, listers, half), halfAlone);
    }
}

TEST(CollectMailFilesWithListers, GiveTheWalkAlonesResultOnEveryTree) {
    struct Tree {
        const char* name;
        void (*make)(const TempDir& dir, const TempDir& outside);
    };
    const std::vector<Tree> trees = {
        {"wide and shallow",
         [](const TempDir& dir, const TempDir&) {
             for (int f = 0; f < 40; ++f) {
                 const std::string folder = "F" + std::to_string(f % 7) + "/G" + std::to_string(f);
                 for (int m = 0; m < 12; ++m)
                     dir.Write(folder + "/m" + std::to_string(m) + ".eml", "x");
                 dir.Write(folder + "/note.txt", "x");
             }
         }},
        {"deep nesting",
         [](const TempDir& dir, const TempDir&) {
             std::string path;
             for (int level = 0; level < 120; ++level) {
                 path += "d/";
                 dir.Write(path + "m.eml", "x");
                 if (level % 10 == 0) dir.Write(path + "s/side.eml", "x");
             }
         }},
        {"links",
         [](const TempDir& dir, const TempDir& outside) {
             if (!testing::CanMakeLinks()) return;
             outside.Write("o.eml", "x");
             outside.Write("Deep/p.eml", "x");
             for (const char* path : {"r.eml", "A/a.eml", "A/B/b.eml", "Z/z.eml", "Z/Y/y.eml"}) {
                 dir.Write(path, "x");
             }
             testing::MakeLink("Z", dir / "0");                // before its folder in the walk
             testing::MakeLink("../../Z/Y", dir / "A/B/toY");  // deep, to a folder that is shallow
             testing::MakeLink(outside.path(), dir / "elsewhere");
             testing::MakeLink(dir / "gone", dir / "dangling");
             testing::MakeLink(dir / "r.eml", dir / "A/link.eml");
         }},
        {"cycles",
         [](const TempDir& dir, const TempDir&) {
             if (!testing::CanMakeLinks()) return;
             for (const char* path : {"r.eml", "A/a.eml", "C/D/E/e.eml", "X/x.eml", "Y/y.eml"}) {
                 dir.Write(path, "x");
             }
             testing::MakeLink("..", dir / "A/up");
             testing::MakeLink(".", dir / "A/self");
             testing::MakeLink(dir / "A", dir / "B");
             testing::MakeLink("../../..", dir / "C/D/E/root");
             testing::MakeLink("../Y", dir / "X/toY");
             testing::MakeLink("../X", dir / "Y/toX");
         }},
    };
    for (const Tree& tree : trees) {
        SCOPED_TRACE(tree.name);
        const TempDir dir;
        const TempDir outside;
        dir.Write("top.eml", "x");
        tree.make(dir, outside);
        ExpectTheWalkAlonesResult(dir);
    }
}

#ifndef _WIN32
// 200 000 entries in one folder: mails, other files and sub-folders, made with plain calls.
TEST(CollectMailFilesWithListers, GiveTheWalkAlonesResultForAHugeFolder) {
    const TempDir dir;
    const int fd = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    constexpr int kEntries = 200000;
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i * 7919 % kEntries);
        if (i % 1000 == 0) {
            ASSERT_EQ(::mkdirat(fd, ("f" + n).c_str(), 0755), 0);
            dir.Write("f" + n + "/in.eml", "x");
            continue;
        }
        const std::string name = i % 3 == 0 ? "n" + n + ".txt" : "m" + n + ".eml";
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    ::close(fd);
    ExpectTheWalkAlonesResult(dir, {64});
}

TEST(CollectMailFilesWithListers, LeaveOutTheUnreadableFoldersTheWalkAloneLeavesOut) {
    const TempDir dir;
    for (const char* path : {"A/a.eml", "A/Locked/l.eml", "A/Locked/Inner/i.eml", "B/b.eml",
                             "B/C/Locked2/x.eml", "B/C/c.eml", "Z/z.eml"}) {
        dir.Write(path, "x");
    }
    for (const char* path : {"", "A", "B", "B/C", "Z"}) {
        testing::ChangeMode(*path == '\0' ? dir.path() : dir / path, 0755);
    }
    testing::ChangeMode(dir / "A/Locked", 0);
    testing::ChangeMode(dir / "B/C/Locked2", 0);
    const std::optional<Lines> alone = CollectWithoutPrivileges(dir, 1);
    if (!alone) GTEST_SKIP() << "running as root and no unprivileged user could be taken on";
    EXPECT_EQ(*alone, (Lines{"A/a.eml", "A/Locked (!)", "B/b.eml", "B/C/c.eml", "B/C/Locked2 (!)",
                             "Z/z.eml"}));
    for (const int listers : {2, 64}) EXPECT_EQ(CollectWithoutPrivileges(dir, listers), alone);
}
#endif

}  // namespace
}  // namespace solvane
