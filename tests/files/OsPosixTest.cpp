// The POSIX side of the operating-system seam, on fixture folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "files/os/Os.h"
#include "tests/files/Fixtures.h"
#include "tests/support/TempDir.h"

namespace solvane::os {
namespace {

using solvane::testing::TempDir;

// Checks folder listing, file reads and dates, the file cursor and the current-state calls against
// real files, links, pipes and sockets. Apart from the last one, each test builds its own
// temporary folder, then compares results with fixed values or with what a second function gives
// for the same path. The cursor tests depend on call order: Open chooses the file that ReadAgain
// and SetLastWrite then work on, until the next Open or Close. The helper here gathers a listing
// into a map, so the order in which entries arrive does not matter.
std::map<std::string, EntryKind> ListAll(const std::string& path, bool& listed) {
    std::map<std::string, EntryKind> entries;
    listed = ListFolder(path, [&](const FolderEntry& entry) {
        entries.emplace(std::string(entry.name), entry.kind);
    });
    return entries;
}

TEST(ListFolder, ResolvesLinksAndSortsOutEverythingElse) {
    const TempDir dir;
    dir.Write("file", "x");
    dir.MakeFolder("folder");
    // The target comes first and the link second, so the names that show up in the listing are
    // to-file, to-folder and dangling.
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
    // Comparing whole maps also fails on an extra name, so "." and ".." must not be handed over.
    EXPECT_EQ(entries, expected);
}

TEST(ListFolder, FailsOnWhatIsNoFolder) {
    const TempDir dir;
    dir.Write("file", "x");
    testing::MakeFifo(dir / "fifo");
    dir.MakeFolder("folder");
    // The NUL ends a C string, so a call that passed this path on unchecked would see the existing
    // folder and list it.
    const std::string withNul = dir / "folder" + std::string("\0/x", 3);
    for (const std::string& path :
         {dir / "missing", dir / "file", dir / "fifo", std::string(), withNul}) {
        bool listed = true;
        EXPECT_TRUE(ListAll(path, listed).empty()) << path;
        EXPECT_FALSE(listed) << path;
    }
}

TEST(ReadFileStart, ReadsRegularFilesOnly) {
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "0123456789");
    testing::MakeLink(file, dir / "link.eml");
    testing::MakeFifo(dir / "fifo.eml");  // no writer: a blocking read would hang
    dir.MakeFolder("folder.eml");
    // The buffer size and the number of reads are separate limits: ten bytes into a buffer of 4
    // give "0123", and zero reads give nothing even from a readable file.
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
    for (const Case& c : cases) {
        std::string buffer(c.bufferSize, '\0');
        const std::size_t n = ReadFileStart(c.path, buffer, c.maxReads);
        EXPECT_EQ(buffer.substr(0, n), c.expected) << c.path;
        // The same bytes with the last-write time, which only a regular file has.
        std::string dated(c.bufferSize, '\0');
        const FileStart start = ReadFileStartAndLastWrite(c.path, dated, c.maxReads);
        EXPECT_EQ(dated.substr(0, start.filled), c.expected) << c.path;
        const std::optional<UtcTime> expectedTime = LastWriteTime(c.path);
        // Stops before the values are used when only one side has a time. The case with zero reads
        // still expects one, because its file is regular.
        ASSERT_EQ(start.lastWrite.has_value(), expectedTime.has_value()) << c.path;
        if (expectedTime) {
            EXPECT_EQ(start.lastWrite->seconds, expectedTime->seconds) << c.path;
            EXPECT_EQ(start.lastWrite->nanoseconds, expectedTime->nanoseconds) << c.path;
        }
    }
    // The loop only compares the two functions with each other and would pass if both never gave a
    // time. These two lines pin down one file that has a time and one that has none.
    EXPECT_TRUE(LastWriteTime(file).has_value());
    EXPECT_FALSE(LastWriteTime(dir / "fifo.eml").has_value());
}

// The date comes from the look-up before the open, so a file that can't be read still has
// one; the read stops at the file's end, also when the buffer is larger.
TEST(ReadFileStartAndLastWrite, DatesAFileItCannotRead) {
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "abc");
    // A fixed date in the past can't be mistaken for the time at which the file was just written.
    ASSERT_TRUE(SetLastWriteTime(file, UtcTime{1'000'000'000, 0}));
    std::string buffer(64, '\0');
    FileStart start = ReadFileStartAndLastWrite(file, buffer, 1);
    EXPECT_EQ(buffer.substr(0, start.filled), "abc");
    ASSERT_TRUE(start.lastWrite.has_value());
    EXPECT_EQ(start.lastWrite->seconds, 1'000'000'000);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // Mode 0 does not stop root from reading, so the refused read below can't be produced for such
    // a user.
    if (::access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "the user reads files without permission";
    start = ReadFileStartAndLastWrite(file, buffer, 4);
    // The buffer still holds "abc" from the first call, so only the returned count tells that
    // nothing was read this time.
    EXPECT_EQ(start.filled, 0u);
    ASSERT_TRUE(start.lastWrite.has_value());
    EXPECT_EQ(start.lastWrite->seconds, 1'000'000'000);
}

TEST(SetLastWriteTime, SetsSecondsAndNanosecondsAndRejectsBadNanoseconds) {
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "x");
    // 222 nanoseconds is less than a microsecond, so the value would become 0 if it were carried
    // in a coarser unit on the way.
    ASSERT_TRUE(SetLastWriteTime(file, UtcTime{1'111'111'111, 222}));
    const timespec modified = testing::StatTimes(file).modified;
    EXPECT_EQ(modified.tv_sec, 1'111'111'111);
    EXPECT_EQ(modified.tv_nsec, 222);
    // Nanoseconds run from 0 to 999,999,999. These two calls try the first value above the range
    // and the first below it, and the check after them shows that a refused call leaves the old
    // time in place.
    EXPECT_FALSE(SetLastWriteTime(file, UtcTime{0, 1'000'000'000}));
    EXPECT_FALSE(SetLastWriteTime(file, UtcTime{0, -1}));
    EXPECT_EQ(testing::StatTimes(file).modified.tv_sec, 1'111'111'111);
    const std::optional<UtcTime> read = LastWriteTime(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->seconds, 1'111'111'111);
    EXPECT_EQ(read->nanoseconds, 222);
}

// A cursor looks files up from the folder of the file before; every path must still give
// what the path functions give, whichever folder came before it and however it is spelt.
TEST(FileCursor, ReadsWhatThePathFunctionsRead) {
    const TempDir dir;
    const std::string a = dir.Write("a/mail.eml", "first");
    dir.Write("a/other.eml", "second");
    dir.Write("b/mail.eml", "third");
    testing::MakeLink(a, dir / "b/link.eml");
    testing::MakeLink(dir / "a", dir / "to-a");
    testing::MakeFifo(dir / "a/fifo.eml");
    dir.Write("file", "not a folder");
    // The list holds relative paths such as "a/mail.eml", which need the temporary folder as
    // working folder. That setting belongs to the whole process, so the old one is kept here and
    // put back after the loop.
    const std::string cwd = CurrentFolder();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // A single name of PATH_MAX characters is over the system's limit, so the open has to fail
    // without disturbing the paths after it.
    const std::string tooLong = dir / "a/" + std::string(PATH_MAX, 'x');
    // The order matters: neighbours share a folder, change it, reach it through a link or spell it
    // differently, and failing paths stand before the final return to the first file.
    const std::vector<std::string> paths = {
        a, dir / "a/other.eml", dir / "b/mail.eml", dir / "b/link.eml", dir / "a/fifo.eml",
        dir / "a/missing.eml", dir / "to-a/mail.eml", dir / "a//other.eml",
        dir / "a/../b/mail.eml", dir / "a/", dir / "a/.", dir / "a/..", dir / "file/x.eml",
        dir / "missing/x.eml", "a/mail.eml", "file", "", a + std::string("\0x", 2), tooLong,
        a,  // the same folder again after all the others
    };
    // One cursor serves the whole list, so whatever it remembers from one path is in place when
    // the next is opened.
    FileCursor cursor;
    for (const std::string& path : paths) {
        std::string expected(64, '\0');
        const FileStart want = ReadFileStartAndLastWrite(path, expected, 4);
        std::string buffer(64, '\0');
        const FileStart got = cursor.Open(path, buffer, 4);
        EXPECT_EQ(buffer.substr(0, got.filled), expected.substr(0, want.filled)) << path;
        ASSERT_EQ(got.lastWrite.has_value(), want.lastWrite.has_value()) << path;
        if (want.lastWrite) {
            EXPECT_EQ(got.lastWrite->seconds, want.lastWrite->seconds) << path;
            EXPECT_EQ(got.lastWrite->nanoseconds, want.lastWrite->nanoseconds) << path;
        }
        std::string again(64, '\0');
        // The argument is evaluated before substr runs, so the text is taken after the buffer was
        // filled. The second read must begin at the file's start again, and after a failed open it
        // must give nothing rather than the previous file's bytes.
        EXPECT_EQ(again.substr(0, cursor.ReadAgain(again, 4)), expected.substr(0, want.filled))
            << path;
    }
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    std::string buffer(64, '\0');
    // Fixed lengths, "first" with 5 bytes and "second" with 6, show that the cursor still works
    // after the working folder has changed under it.
    EXPECT_EQ(cursor.Open(a, buffer, 4).filled, 5u);
    EXPECT_EQ(cursor.Open(dir / "a/other.eml", buffer, 4).filled, 6u);
}

// The file opened is the file read again and dated, even when its name was given to another
// file in between; the other file stays as it is.
TEST(FileCursor, ReadsAgainAndDatesTheFileItOpened) {
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", "old mail");
    const std::string kept = dir / "kept.eml";  // a second name of the opened file
    // The hard link keeps the opened file reachable by name once the rename below has taken its
    // first name away.
    ASSERT_EQ(::link(mail.c_str(), kept.c_str()), 0);
    const std::string other = dir.Write("other.eml", "new");
    ASSERT_TRUE(SetLastWriteTime(other, UtcTime{1'000'000'000, 0}));
    FileCursor cursor;
    std::string buffer(64, '\0');
    ASSERT_EQ(cursor.Open(mail, buffer, 4).filled, 8u);
    // From here mail.eml names the file with "new" in it, while the cursor's file is reachable
    // only as kept.eml.
    ASSERT_EQ(::rename(other.c_str(), mail.c_str()), 0);
    EXPECT_EQ(buffer.substr(0, cursor.ReadAgain(buffer, 4)), "old mail");
    // Taken after the second read, since reading may itself move the access time. The comparison
    // below then shows only what SetLastWrite changed.
    const testing::FileTimes before = testing::StatTimes(kept);
    ASSERT_TRUE(cursor.SetLastWrite(UtcTime{1'111'111'111, 222}));
    const testing::FileTimes after = testing::StatTimes(kept);
    EXPECT_EQ(after.modified.tv_sec, 1'111'111'111);
    EXPECT_EQ(after.modified.tv_nsec, 222);
    // Setting the last-write time must leave the access time alone, down to the nanosecond.
    EXPECT_EQ(after.accessed.tv_sec, before.accessed.tv_sec);
    EXPECT_EQ(after.accessed.tv_nsec, before.accessed.tv_nsec);
    EXPECT_EQ(testing::StatTimes(mail).modified.tv_sec, 1'000'000'000);
}

TEST(FileCursor, DatesNothingItMayNotDate) {
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", "x");
    const std::string readOnly = dir.Write("read-only.eml", "x");
    // The system lets an owner set explicit times even without write permission, so the refusal
    // has to come from the cursor.
    testing::ChangeMode(readOnly, 0444);
    testing::MakeFifo(dir / "fifo.eml");
    const UtcTime time{1'111'111'111, 0};
    FileCursor cursor;
    std::string buffer(8, '\0');
    EXPECT_FALSE(cursor.SetLastWrite(time));  // nothing opened yet
    struct Case {
        std::string path;
        UtcTime time;
    };
    // Each entry has one reason to be refused. The last two use a writable file, so only the
    // nanoseconds can be the cause.
    const std::vector<Case> refused = {
        {readOnly, time},  // read-only also for root
        {dir / "fifo.eml", time},
        {dir / "missing.eml", time},
        {mail, UtcTime{0, 1'000'000'000}},
        {mail, UtcTime{0, -1}},
    };
    for (const Case& c : refused) {
        // The missing file has no time to compare, so for it only the refusal is checked.
        const bool exists = ::access(c.path.c_str(), F_OK) == 0;
        const std::time_t before = exists ? testing::StatTimes(c.path).modified.tv_sec : 0;
        (void)cursor.Open(c.path, buffer, 1);
        EXPECT_FALSE(cursor.SetLastWrite(c.time)) << c.path;
        if (exists) {
            EXPECT_EQ(testing::StatTimes(c.path).modified.tv_sec, before) << c.path;
        }
    }
    // A closed cursor has no file; an opened writable one is dated.
    (void)cursor.Open(mail, buffer, 1);
    cursor.Close();
    EXPECT_FALSE(cursor.SetLastWrite(time));
    (void)cursor.Open(mail, buffer, 1);
    // The same cursor and time succeed on a writable file, so the refusals above were not caused
    // by the time itself, nor did they stick.
    EXPECT_TRUE(cursor.SetLastWrite(time));
    EXPECT_EQ(testing::StatTimes(mail).modified.tv_sec, 1'111'111'111);
}

// The listing hands over the identity IdentifyFolder gives, through links too, and lists
// nothing when it is refused.
TEST(ListFolder, AsksBeforeListing) {
    const TempDir dir;
    dir.Write("a/file", "x");
    testing::MakeLink(dir / "a", dir / "to-a");
    for (const bool admitted : {true, false}) {
        for (const std::string& path : {dir / "a", dir / "to-a"}) {
            // Starts empty, so an identity found here proves the question was asked, also when the
            // answer was no.
            std::optional<FolderId> asked;
            int entries = 0;
            const bool listed = ListFolder(
                path,
                [&](const FolderId& id) {
                    asked = id;
                    return admitted;
                },
                [&](const FolderEntry&) { ++entries; });
            // A refusal comes back as false, just like a folder that can't be listed.
            EXPECT_EQ(listed, admitted) << path;
            EXPECT_EQ(entries, admitted ? 1 : 0) << path;
            EXPECT_EQ(asked, IdentifyFolder(dir / "a")) << path;
        }
    }
}

TEST(IdentifyFolder, SameFolderThroughALink) {
    const TempDir dir;
    dir.MakeFolder("a");
    dir.MakeFolder("b");
    dir.Write("file", "x");
    testing::MakeLink(dir / "a", dir / "to-a");
    const auto a = IdentifyFolder(dir / "a");
    // Two empty results would compare equal, so the comparison with the link means something only
    // once this one holds a value.
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(IdentifyFolder(dir / "to-a"), a);
    EXPECT_NE(IdentifyFolder(dir / "b"), a);
    EXPECT_FALSE(IdentifyFolder(dir / "file").has_value());
    EXPECT_FALSE(IsFolder(dir / "file"));
    EXPECT_TRUE(IsFolder(dir / "to-a"));
}

TEST(CurrentState, WorkingFolderAndOffsetOfTheTestZone) {
    std::array<char, 4096> cwd{};
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    EXPECT_EQ(CurrentFolder(), std::string(cwd.data()));
    // In the POSIX form of TZ the sign counts westward, so CET-1 lies one hour east of UTC: 1 *
    // 3600 seconds. It names no summer time, so the result holds all year.
    EXPECT_EQ(CurrentUtcOffsetSeconds(), 3600);  // TZ=CET-1 in every test
}

}  // namespace
}  // namespace solvane::os
