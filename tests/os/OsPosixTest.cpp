// The POSIX side of the operating-system seam, on fixture folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os/File.h"
#include "os/Folders.h"
#include "os/Process.h"
#include "os/Time.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace solvane::os {
namespace {

using solvane::testing::TempDir;

std::map<std::string, EntryKind> ListAll(const std::string& path, bool& listed) {
    std::map<std::string, EntryKind> entries;
    listed = ListFolder(
        path, [](const FolderId&) { return true; },
        [&](const FolderEntry& entry) { entries.emplace(std::string(entry.name), entry.kind); });
    return entries;
}

TEST(ListFolder, ResolvesLinksAndSortsOutEverythingElse) {
    const TempDir dir;
    dir.Write("file", "x");
    dir.MakeFolder("folder");
    testing::MakeLink(dir / "file", dir / "to-file");
    testing::MakeLink(dir / "folder", dir / "to-folder");
    testing::MakeLink(dir / "nothing", dir / "dangling");
    testing::MakeFifo(dir / "fifo");
    testing::MakeSocket(dir / "socket");
    bool listed = false;
    const auto entries = ListAll(dir.path(), listed);
    EXPECT_TRUE(listed);
    const std::map<std::string, EntryKind> expected = {
        {"file", EntryKind::File},      {"folder", EntryKind::Folder},
        {"to-file", EntryKind::File},   {"to-folder", EntryKind::Folder},
        {"dangling", EntryKind::Other}, {"fifo", EntryKind::Other},
        {"socket", EntryKind::Other},
    };
    EXPECT_EQ(entries, expected);
}

TEST(ListFolder, FailsOnWhatIsNoFolder) {
    const TempDir dir;
    dir.Write("file", "x");
    testing::MakeFifo(dir / "fifo");
    dir.MakeFolder("folder");
    const std::string withNul = dir / "folder" + std::string("\0/x", 3);
    for (const std::string& path :
         {dir / "missing", dir / "file", dir / "fifo", std::string(), withNul}) {
        bool listed = true;
        EXPECT_TRUE(ListAll(path, listed).empty()) << path;
        EXPECT_FALSE(listed) << path;
    }
}

// What a look-up of `path` must find, worked out with stat and a plain read: the start of
// the file when it is a regular one (links followed), and its last-write time.
struct Expected {
    std::string start;
    std::optional<UtcTime> lastWrite;
};

Expected Expect(const std::string& path, std::size_t size) {
    struct stat st {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        return {};
    }
    const UtcTime time{st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    return {testing::ReadAll(path).substr(0, size), time};
}

// Sets the last-write time of `file`, opened from `path`, with `folder` as the chosen folder.
SetResult SetIn(const std::string& folder, const File& file, const std::string& path,
                UtcTime time) {
    const ChosenFolder chosen(folder);
    return chosen.SetLastWrite(file, path, time);
}

UtcTime LastWriteOf(const std::string& path) {
    const timespec modified = testing::StatTimes(path).modified;
    return UtcTime{modified.tv_sec, static_cast<std::int32_t>(modified.tv_nsec)};
}

std::string ReadStart(const File& file, std::size_t size, int maxReads) {
    std::string buffer(size, '\0');
    buffer.resize(file.Read(buffer, maxReads));
    return buffer;
}

TEST(FileOpener, OpensRegularFilesOnly) {
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "0123456789");
    testing::MakeLink(file, dir / "link.eml");
    testing::MakeFifo(dir / "fifo.eml");  // no writer: a blocking read would hang
    dir.MakeFolder("folder.eml");
    struct Case {
        std::string path;
        std::size_t bufferSize;
        int maxReads;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {file, 64, 4, "0123456789"},
        {file, 4, 4, "0123"},
        {dir / "link.eml", 64, 4, "0123456789"},
        {file, 64, 0, ""},
        {dir / "fifo.eml", 64, 4, ""},
        {dir / "folder.eml", 64, 4, ""},
        {dir / "missing.eml", 64, 4, ""},
        {"", 64, 4, ""},
        {file + std::string("\0x", 2), 64, 4, ""},
    };
    // A path from a listing gives the same, whatever lies under its name by now.
    for (const PathFrom from : {PathFrom::Anywhere, PathFrom::Listing}) {
        FileOpener opener;
        for (const Case& c : cases) {
            const File opened = opener.Open(c.path, from);
            EXPECT_EQ(ReadStart(opened, c.bufferSize, c.maxReads), c.expected) << c.path;
            // Reading again gives the same bytes from the first one on.
            EXPECT_EQ(ReadStart(opened, c.bufferSize, c.maxReads), c.expected) << c.path;
            EXPECT_EQ(opened.LastWrite(), Expect(c.path, 0).lastWrite) << c.path;
        }
        EXPECT_TRUE(opener.Open(file, from).LastWrite().has_value());
        EXPECT_FALSE(opener.Open(dir / "fifo.eml", from).LastWrite().has_value());
    }
}

// The date comes from the look-up before the open, so a file that can't be read still has
// one; the read stops at the file's end, also when the buffer is larger.
TEST(FileOpener, DatesAFileItCannotRead) {
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "abc");
    FileOpener opener;
    ASSERT_EQ(SetIn(dir.path(), opener.Open(file), file, UtcTime{1'000'000'000, 0}),
              SetResult::Set);
    const File readable = opener.Open(file);
    EXPECT_EQ(ReadStart(readable, 64, 1), "abc");
    EXPECT_EQ(readable.LastWrite(), (UtcTime{1'000'000'000, 0}));
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    if (::access(file.c_str(), R_OK) == 0)
        GTEST_SKIP() << "the user reads files without permission";
    const File unreadable = opener.Open(file);
    EXPECT_EQ(ReadStart(unreadable, 64, 4), "");
    EXPECT_EQ(unreadable.LastWrite(), (UtcTime{1'000'000'000, 0}));
    EXPECT_EQ(SetIn(dir.path(), unreadable, file, UtcTime{1'111'111'111, 0}),
              SetResult::NoPermission);
}

// An opener looks files up from the folder of the file before; every path must still give
// what a look-up of the whole path gives, whichever folder came before it and however it is
// spelt.
TEST(FileOpener, FindsWhatTheWholePathNames) {
    const TempDir dir;
    const std::string a = dir.Write("a/mail.eml", "first");
    dir.Write("a/other.eml", "second");
    dir.Write("b/mail.eml", "third");
    testing::MakeLink(a, dir / "b/link.eml");
    testing::MakeLink(dir / "a", dir / "to-a");
    testing::MakeFifo(dir / "a/fifo.eml");
    dir.Write("file", "not a folder");
    const std::string cwd = CurrentFolder();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const std::string tooLong = dir / "a/" + std::string(PATH_MAX, 'x');
    const std::vector<std::string> paths = {
        a,
        dir / "a/other.eml",
        dir / "b/mail.eml",
        dir / "b/link.eml",
        dir / "a/fifo.eml",
        dir / "a/missing.eml",
        dir / "to-a/mail.eml",
        dir / "a//other.eml",
        dir / "a/../b/mail.eml",
        dir / "a/",
        dir / "a/.",
        dir / "a/..",
        dir / "file/x.eml",
        dir / "missing/x.eml",
        "a/mail.eml",
        "file",
        "",
        a + std::string("\0x", 2),
        tooLong,
        a,  // the same folder again after all the others
    };
    for (const PathFrom from : {PathFrom::Anywhere, PathFrom::Listing}) {
        FileOpener opener;
        for (const std::string& path : paths) {
            const Expected want = Expect(path, 64);
            const File got = opener.Open(path, from);
            EXPECT_EQ(ReadStart(got, 64, 4), want.start) << path;
            EXPECT_EQ(got.LastWrite(), want.lastWrite) << path;
        }
    }
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    FileOpener opener;
    EXPECT_EQ(ReadStart(opener.Open(a), 64, 4), "first");
    EXPECT_EQ(ReadStart(opener.Open(dir / "a/other.eml"), 64, 4), "second");
}

// "mail.eml" with a second name, "kept.eml", and "other.eml", a file to move in under the
// mail's name.
struct SecondName {
    std::string mail;
    std::string kept;
    std::string other;
};

SecondName WriteMailWithSecondName(const TempDir& dir) {
    SecondName names{dir.Write("mail.eml", "old mail"), dir / "kept.eml",
                     dir.Write("other.eml", "new")};
    EXPECT_EQ(::link(names.mail.c_str(), names.kept.c_str()), 0);
    return names;
}

// The file opened is the file read again, even when its name was given to another file in
// between. Its date is set only where a name in the folder still leads to it: the file that
// took over its name stays as it is. Many files may be open at once.
TEST(File, ReadsAgainAndDatesTheFileThatWasOpened) {
    const TempDir dir;
    const auto [mail, kept, other] = WriteMailWithSecondName(dir);
    FileOpener opener;
    ASSERT_EQ(SetIn(dir.path(), opener.Open(other), other, UtcTime{1'000'000'000, 0}),
              SetResult::Set);
    const File file = opener.Open(mail);
    const File second = opener.Open(other);
    ASSERT_EQ(ReadStart(file, 64, 4), "old mail");
    ASSERT_EQ(::rename(other.c_str(), mail.c_str()), 0);
    EXPECT_EQ(ReadStart(file, 64, 4), "old mail");
    EXPECT_EQ(ReadStart(second, 64, 4), "new");
    const testing::FileTimes before = testing::StatTimes(kept);
    EXPECT_EQ(SetIn(dir.path(), file, mail, UtcTime{1'111'111'111, 222}), SetResult::Vanished);
    EXPECT_EQ(testing::StatTimes(mail).modified.tv_sec, 1'000'000'000);
    ASSERT_EQ(SetIn(dir.path(), file, kept, UtcTime{1'111'111'111, 222}), SetResult::Set);
    const testing::FileTimes after = testing::StatTimes(kept);
    EXPECT_EQ(after.modified.tv_sec, 1'111'111'111);
    EXPECT_EQ(after.modified.tv_nsec, 222);
    EXPECT_EQ(after.accessed.tv_sec, before.accessed.tv_sec);
    EXPECT_EQ(after.accessed.tv_nsec, before.accessed.tv_nsec);
    EXPECT_EQ(testing::StatTimes(mail).modified.tv_sec, 1'000'000'000);
}

// Moving a file hands its descriptor on: the one moved from is closed for good.
TEST(File, MovesItsDescriptorOn) {
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", "x");
    FileOpener opener;
    File first = opener.Open(mail);
    File second = std::move(first);
    EXPECT_EQ(ReadStart(second, 8, 1), "x");
    EXPECT_EQ(ReadStart(first, 8, 1), "");  // NOLINT(bugprone-use-after-move): on purpose
    EXPECT_FALSE(first.LastWrite().has_value());
    File third;
    third = std::move(second);
    EXPECT_EQ(ReadStart(third, 8, 1), "x");
    EXPECT_EQ(SetIn(dir.path(), File(), mail, UtcTime{1'111'111'111, 0}), SetResult::Vanished);
}

// A file waiting to be set, with its descriptor held or closed (KeepOnlyForSetting), or
// opened below the folder to be set through its descriptor, is set only while it is the file
// that was read, unchanged: not one written since, nor a new file under the name, which may
// well get the number of the one removed.
TEST(File, IsSetOnlyWhileItIsTheFileThatWasRead) {
    const UtcTime old{1'000'000'000, 5};
    const UtcTime time{1'111'111'111, 0};
    struct Case {
        const char* what;
        std::function<void(const TempDir& dir, const std::string& path, const std::string& second)>
            meanwhile;
        SetResult result;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const TempDir&, const std::string&, const std::string&) {}, SetResult::Set},
        {"written since",
         [](const TempDir& dir, const std::string&, const std::string&) {
             (void)dir.Write("mail.eml", "Date: another mail");
         },
         SetResult::Vanished},
        {"removed, another file written under its name",
         [](const TempDir& dir, const std::string& path, const std::string& second) {
             ASSERT_EQ(::unlink(second.c_str()), 0);
             ASSERT_EQ(::unlink(path.c_str()), 0);
             (void)dir.Write("mail.eml", "Date: another mail");
         },
         SetResult::Vanished},
        {"set through its second name a moment ago",
         [&time](const TempDir& dir, const std::string&, const std::string& second) {
             FileOpener opener;
             ASSERT_EQ(SetIn(dir.path(), opener.Open(second), second, time), SetResult::Set);
         },
         SetResult::Set},
    };
    for (const char* way : {"open", "kept only", "opened inside"}) {
        for (const Case& c : cases) {
            const TempDir dir;
            const std::string mail = dir.Write("mail.eml", "Date: a mail");
            const std::string second = dir / "second.eml";
            ASSERT_EQ(::link(mail.c_str(), second.c_str()), 0);
            testing::SetTimes(mail, {old.seconds, 0}, {old.seconds, old.nanoseconds});
            FileOpener opener;
            const ChosenFolder chosen(dir.path());
            const std::string_view how(way);
            File file =
                how == "opened inside" ? opener.OpenInside(chosen, mail) : opener.Open(mail);
            ASSERT_EQ(ReadStart(file, 64, 1), "Date: a mail");
            if (how == "kept only") {
                file.KeepOnlyForSetting();
                EXPECT_EQ(ReadStart(file, 64, 1), "");
            }
            c.meanwhile(dir, mail, second);
            const UtcTime before = LastWriteOf(mail);
            const SetResult result = chosen.SetLastWrite(file, mail, time);
            EXPECT_EQ(result, c.result) << c.what << ", " << way;
            EXPECT_EQ(LastWriteOf(mail), result == SetResult::Set ? time : before) << c.what;
        }
    }
}

// A file opened below the folder is set through the descriptor it was read by: the file
// that was read gets its date wherever its name leads by then, and a file moved in under
// its name keeps its own.
TEST(File, OpenedInsideIsSetThroughItsDescriptor) {
    const TempDir dir;
    const auto [mail, kept, other] = WriteMailWithSecondName(dir);
    testing::SetTimes(other, {1'000'000'000, 0}, {1'000'000'000, 0});
    const ChosenFolder chosen(dir.path());
    FileOpener opener;
    const File file = opener.OpenInside(chosen, mail);
    ASSERT_EQ(ReadStart(file, 64, 4), "old mail");
    ASSERT_EQ(::rename(other.c_str(), mail.c_str()), 0);
    const UtcTime time{1'111'111'111, 222};
    EXPECT_EQ(chosen.SetLastWrite(file, mail, time), SetResult::Set);
    EXPECT_EQ(LastWriteOf(kept), time);
    EXPECT_EQ(LastWriteOf(mail), (UtcTime{1'000'000'000, 0}));
}

TEST(File, SetsNothingItMayNotSet) {
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", "x");
    const std::string readOnly = dir.Write("read-only.eml", "x");
    testing::ChangeMode(readOnly, 0444);
    testing::MakeFifo(dir / "fifo.eml");
    const UtcTime time{1'111'111'111, 0};
    struct Case {
        std::string path;
        UtcTime time;
        SetResult result;
    };
    const std::vector<Case> refused = {
        {readOnly, time, SetResult::ReadOnly},  // read-only also for root
        {dir / "fifo.eml", time, SetResult::Vanished},
        {dir / "missing.eml", time, SetResult::Vanished},
        {mail, UtcTime{0, 1'000'000'000}, SetResult::Failed},
        {mail, UtcTime{0, -1}, SetResult::Failed},
    };
    FileOpener opener;
    for (const Case& c : refused) {
        const bool exists = ::access(c.path.c_str(), F_OK) == 0;
        const std::time_t before = exists ? testing::StatTimes(c.path).modified.tv_sec : 0;
        EXPECT_EQ(SetIn(dir.path(), opener.Open(c.path), c.path, c.time), c.result) << c.path;
        if (exists) {
            EXPECT_EQ(testing::StatTimes(c.path).modified.tv_sec, before) << c.path;
        }
    }
    ASSERT_EQ(SetIn(dir.path(), opener.Open(mail), mail, UtcTime{1'111'111'111, 222}),
              SetResult::Set);
    EXPECT_EQ(testing::StatTimes(mail).modified.tv_sec, 1'111'111'111);
    EXPECT_EQ(testing::StatTimes(mail).modified.tv_nsec, 222);
}

// Where a restore may set a date: the chosen folder "in" of a tree that has files outside it
// too, "out", and links of every kind between them.
struct LinkCase {
    std::string path;    // as the file list gives it, relative to the tree
    std::string target;  // the file it leads to, relative to the tree
    SetResult result;
};

const std::vector<LinkCase>& LinkCases() {
    static const std::vector<LinkCase> cases = {
        {"in/plain.eml", "in/plain.eml", SetResult::Set},
        {"in/relative-inside.eml", "in/sub/a.eml", SetResult::Set},
        {"in/absolute-inside.eml", "in/sub/b.eml", SetResult::Set},
        {"in/to-sub/c.eml", "in/sub/c.eml", SetResult::Set},
        {"in/sub/to-side/d.eml", "in/side/d.eml", SetResult::Set},  // "../side": up, then in
        {"in/absolute-outside.eml", "out/1.eml", SetResult::Outside},
        {"in/relative-outside.eml", "out/2.eml", SetResult::Outside},
        {"in/to-out/3.eml", "out/3.eml", SetResult::Outside},
        {"in/to-out-absolute/4.eml", "out/4.eml", SetResult::Outside},
        {"in/../out/5.eml", "out/5.eml", SetResult::Outside},
        {"out/6.eml", "out/6.eml", SetResult::Outside},
        {"in/to-root/" + std::string(), "", SetResult::Vanished},  // no file there
    };
    return cases;
}

void WriteLinkTree(const TempDir& dir) {
    for (const char* file :
         {"in/plain.eml", "in/sub/a.eml", "in/sub/b.eml", "in/sub/c.eml", "in/side/d.eml",
          "out/1.eml", "out/2.eml", "out/3.eml", "out/4.eml", "out/5.eml", "out/6.eml"}) {
        dir.Write(file, "mail");
    }
    testing::MakeLink("sub/a.eml", dir / "in/relative-inside.eml");
    testing::MakeLink(dir / "in/sub/b.eml", dir / "in/absolute-inside.eml");
    testing::MakeLink("sub", dir / "in/to-sub");
    testing::MakeLink("../side", dir / "in/sub/to-side");
    testing::MakeLink(dir / "out/1.eml", dir / "in/absolute-outside.eml");
    testing::MakeLink("../out/2.eml", dir / "in/relative-outside.eml");
    testing::MakeLink("../out", dir / "in/to-out");
    testing::MakeLink(dir / "out", dir / "in/to-out-absolute");
    testing::MakeLink("/", dir / "in/to-root");
}

// The cases that did not come out as expected, one line each; empty when all did. A file
// that keeps its date must keep it to the nanosecond. Each file is opened as a check pass
// opens it, and as a restore pass does (below the folder where it lies inside), each by a
// path from anywhere and by one from a listing; every way every file is read, wherever it
// lies.
std::string LinkCaseFailures() {
    std::string failures;
    for (const int way : {0, 1, 2, 3}) {
        const bool inside = way >= 2;
        const PathFrom from = way % 2 == 0 ? PathFrom::Anywhere : PathFrom::Listing;
        const TempDir dir;
        WriteLinkTree(dir);
        const UtcTime time{1'111'111'110, 0};
        const ChosenFolder in(dir / "in");
        FileOpener opener;
        const std::string how = std::string(inside ? " (opened inside" : " (opened") +
                                (from == PathFrom::Listing ? ", listed)" : ")");
        for (const LinkCase& c : LinkCases()) {
            const std::string path = dir / c.path;
            const std::string target = dir / c.target;
            const std::optional<UtcTime> before =
                c.target.empty() ? std::nullopt : std::optional(LastWriteOf(target));
            const File file = inside ? opener.OpenInside(in, path, from) : opener.Open(path, from);
            if (before && ReadStart(file, 64, 1) != "mail") {
                failures += c.path + how + ": not read\n";
            }
            const SetResult result = in.SetLastWrite(file, path, time);
            if (result != c.result) {
                failures +=
                    c.path + how + ": result " + std::to_string(static_cast<int>(result)) + '\n';
            }
            if (!before) continue;
            const UtcTime after = LastWriteOf(target);
            if (after != (c.result == SetResult::Set ? time : *before)) {
                failures += c.path + how + ": the date of " + c.target + " is wrong\n";
            }
        }
    }
    return failures;
}

TEST(ChosenFolder, SetsOnlyFilesInsideItWhateverTheLinks) {
    EXPECT_EQ(LinkCaseFailures(), "");
}

// Makes openat2 fail with `error` in this process: ENOSYS, as on a kernel that lacks it.
bool FailOpenat2(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The link cases in a child process whose openat2 always fails with `error`: exits 0 when
// every case came out as with openat2, else prints the failures.
void LinkCasesWithOpenat2Failing(int error) {
    if (!FailOpenat2(error)) {
        std::fputs("no seccomp filter\n", stderr);
        std::_Exit(2);
    }
    errno = 0;
    if (::syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) != -1 || errno != error) {
        std::_Exit(3);
    }
    const std::string failures = LinkCaseFailures();
    std::fputs(failures.c_str(), stderr);
    std::_Exit(failures.empty() ? 0 : 1);
}

// Without openat2 the folders on the way are opened one by one without following links,
// and a link met is followed only when the file it leads to lies inside: the same results.
TEST(ChosenFolder, SetsOnlyFilesInsideItWithoutOpenat2) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LinkCasesWithOpenat2Failing(ENOSYS), ::testing::ExitedWithCode(0), "");
}

// A look-up beneath the folder that meets ".." fails with EAGAIN whenever anything on the
// system was renamed (or mounted) meanwhile, since the kernel can't then ensure the ".."
// stayed inside; on a busy machine, and through a share's slow look-ups, retrying may
// never get through. A file then still lies where it lies: the same results, whether a
// link on its way goes up or not.
TEST(ChosenFolder, SetsOnlyFilesInsideItWhileRenamesRaceEveryLookUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LinkCasesWithOpenat2Failing(EAGAIN), ::testing::ExitedWithCode(0), "");
}

TEST(ChosenFolder, NoChosenFolderMeansNothingIsInside) {
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", "x");
    FileOpener opener;
    EXPECT_EQ(SetIn("", opener.Open(mail), mail, UtcTime{1'000'000'000, 0}), SetResult::Outside);
    EXPECT_EQ(SetIn(dir / "missing", opener.Open(mail), mail, UtcTime{1'000'000'000, 0}),
              SetResult::Vanished);
    EXPECT_NE(LastWriteOf(mail), (UtcTime{1'000'000'000, 0}));
}

// Only a file's owner may set its times, even where everybody may write it.
TEST(ChosenFolder, AnotherUsersFileIsNoPermission) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a file of another user";
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", "x");
    testing::ChangeMode(dir.path(), 0755);
    testing::ChangeMode(mail, 0666);
    const UtcTime before = LastWriteOf(mail);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
        if (::access(mail.c_str(), R_OK | W_OK) != 0) ::_exit(77);
        FileOpener opener;
        const SetResult result = SetIn(dir.path(), opener.Open(mail), mail, UtcTime{1'000, 0});
        ::_exit(result == SetResult::NoPermission ? 0 : 10 + static_cast<int>(result));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no unprivileged user could reach the file";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(LastWriteOf(mail), before);
}

// What the owner of files in `folder` gets when setting them: a file with the owner's write
// bit is set, one without it is not, even where its group may write it. Each file opened as
// a check pass and as a restore pass opens it. Empty when all came out so.
std::string OwnerFailures(const std::string& folder) {
    std::string failures;
    const ChosenFolder chosen(folder);
    FileOpener opener;
    for (const bool inside : {false, true}) {
        for (const auto& [mode, expected] :
             {std::pair{0644, SetResult::Set}, std::pair{0464, SetResult::NoPermission}}) {
            const std::string path = folder + "/" + std::to_string(mode) + ".eml";
            std::FILE* file = std::fopen(path.c_str(), "w");
            if (file == nullptr) return path + ": not written\n";
            std::fclose(file);
            if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) return path + ": chmod\n";
            const UtcTime before = LastWriteOf(path);
            const SetResult result =
                chosen.SetLastWrite(inside ? opener.OpenInside(chosen, path) : opener.Open(path),
                                    path, UtcTime{1'000'000'000, 0});
            const bool kept = LastWriteOf(path) == before;
            if (result != expected || kept != (expected != SetResult::Set)) {
                failures += path + (inside ? " (opened inside)" : "") + ": result " +
                            std::to_string(static_cast<int>(result)) + '\n';
            }
            (void)::unlink(path.c_str());
        }
    }
    return failures;
}

// Root may write any file, so as root the files are made and set by an unprivileged user.
TEST(ChosenFolder, AnOwnerWithoutTheWriteBitIsNoPermission) {
    const TempDir dir;
    if (::geteuid() != 0) {
        EXPECT_EQ(OwnerFailures(dir.path()), "");
        return;
    }
    testing::ChangeMode(dir.path(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
        if (::access(dir.path().c_str(), W_OK) != 0) ::_exit(77);
        const std::string failures = OwnerFailures(dir.path());
        std::fputs(failures.c_str(), stderr);
        ::_exit(failures.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no unprivileged user could reach the folder";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SpareHandles, FollowsTheDescriptorLimit) {
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const std::size_t spare = SpareHandles();
    if (limit.rlim_cur != RLIM_INFINITY) {
        EXPECT_LT(spare, limit.rlim_cur);
    }
    const int extra = ::open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(extra, 0);
    EXPECT_EQ(SpareHandles(), spare - 1);
    ::close(extra);
}

// The size of this process's table of descriptors, as /proc tells it; 0 when it doesn't.
std::size_t DescriptorTableSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("FDSize:", 0) == 0) return std::stoul(line.substr(7));
    }
    return 0;
}

// The limit a program starts with is raised towards kHandlesWanted as far as the hard limit
// allows, and never lowered; the table of descriptors has room for the limit at once (up to
// kHandlesWanted), so that it never grows while a pass's readers run. Each case in a child
// of its own, whose limits and table go with it.
TEST(RaiseHandleLimit, RaisesTheSoftLimitUpToTheHardOne) {
    struct Case {
        const char* name;
        rlim_t soft;
        rlim_t hard;  // 0: the hard limit as it is
        rlim_t expected;
    };
    struct rlimit now {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    if (now.rlim_max != RLIM_INFINITY && now.rlim_max <= kHandlesWanted) {
        GTEST_SKIP() << "the hard limit is below what the program asks for";
    }
    const Case cases[] = {
        {"a desktop's limit", 1024, 0, kHandlesWanted},
        {"a hard limit below the wish", 256, 2048, 2048},
        {"soft as high as hard", 2048, 2048, 2048},
        {"more than wished already", kHandlesWanted + 1, 0, kHandlesWanted + 1},
    };
    // In the child: 0 when the limit came out as expected.
    const auto raised = [&now](const Case& c) {
        struct rlimit limit {};
        limit.rlim_cur = c.soft;
        limit.rlim_max = c.hard != 0 ? c.hard : now.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
        RaiseHandleLimit();
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
        if (limit.rlim_cur != c.expected) return 1;
        return DescriptorTableSize() >= std::min<rlim_t>(c.expected, kHandlesWanted) ? 0 : 4;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(raised(c)), ::testing::ExitedWithCode(0), "");
    }
}

// The listing hands over the folder's device and inode, through links too, and lists
// nothing when it is refused.
// An open that finds no descriptor free is tried again until it gets one or the caller gives
// up; any other outcome ends the tries at once.
TEST(RetryWhileOutOfHandles, TriesAgainOnlyForWantOfHandles) {
    struct Case {
        const char* name;
        std::vector<int> results;  // what each try gives: a descriptor, or -errno
        int mostTries;             // the caller gives up after so many
        int expectedTries;
        int expectedResult;
    };
    const Case cases[] = {
        {"opens at once", {5}, 100, 1, 5},
        {"descriptors free again", {-EMFILE, -ENFILE, 7}, 100, 3, 7},
        {"given up", {-EMFILE, -EMFILE, -EMFILE, -EMFILE, 9}, 3, 3, -EMFILE},
        {"another failure stands", {-ENOENT, 4}, 100, 1, -ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        const int result =
            RetryWhileOutOfHandles([&] { return c.results[static_cast<std::size_t>(tries++)]; },
                                   [](int r) { return r == -EMFILE || r == -ENFILE; },
                                   [&](int done) { return done >= c.mostTries; });
        EXPECT_EQ(tries, c.expectedTries);
        EXPECT_EQ(result, c.expectedResult);
    }
}

TEST(ListFolder, AsksBeforeListing) {
    const TempDir dir;
    dir.Write("a/file", "x");
    testing::MakeLink(dir / "a", dir / "to-a");
    for (const bool admitted : {true, false}) {
        for (const std::string& path : {dir / "a", dir / "to-a"}) {
            std::optional<FolderId> asked;
            int entries = 0;
            const bool listed = ListFolder(
                path,
                [&](const FolderId& id) {
                    asked = id;
                    return admitted;
                },
                [&](const FolderEntry&) { ++entries; });
            EXPECT_EQ(listed, admitted) << path;
            EXPECT_EQ(entries, admitted ? 1 : 0) << path;
            struct stat st {};
            ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
            EXPECT_EQ(asked, (FolderId{st.st_dev, st.st_ino})) << path;
        }
    }
}

TEST(IsFolder, FollowsLinks) {
    const TempDir dir;
    dir.MakeFolder("a");
    dir.Write("file", "x");
    testing::MakeLink(dir / "a", dir / "to-a");
    testing::MakeFifo(dir / "fifo");
    EXPECT_TRUE(IsFolder(dir / "a"));
    EXPECT_TRUE(IsFolder(dir / "to-a"));
    for (const std::string& path : {dir / "file", dir / "fifo", dir / "missing", std::string()}) {
        EXPECT_FALSE(IsFolder(path)) << path;
    }
}

TEST(CurrentState, WorkingFolderAndOffsetOfTheTestZone) {
    std::array<char, 4096> cwd{};
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    EXPECT_EQ(CurrentFolder(), std::string(cwd.data()));
    EXPECT_EQ(CurrentUtcOffsetSeconds(), 3600);  // TZ=CET-1 in every test
}

}  // namespace
}  // namespace solvane::os
