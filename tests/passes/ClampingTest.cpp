// A file system that clamps times it can't hold (ext4 with 128-byte inodes keeps 32-bit
// seconds: 2099 becomes 2038-01-19 03:14:07) takes the call to set a time and keeps another
// one. Setting then puts the time before back at once and says so; where even that fails,
// the journal holds the time the file was left with, so that undo puts it back. The same
// holds for undo's own setting, whatever "before" time a journal names.
//
// The system's futimens is replaced for this whole test program: while `fileSystem` is
// Clamps, a time after 2038-01-19 03:14:07 is kept as that moment; while it is Sticky, a
// clamped time stays: the next call through the same descriptor is taken without changing
// anything. A real ext4
// image with 128-byte inodes is mounted where the machine allows it (root, loop devices).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/Time.h"
#include "passes/Journal.h"
#include "tests/cli/CliRun.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace {
enum class FileSystem { Plain, Clamps, Sticky };
std::atomic<FileSystem> fileSystem{FileSystem::Plain};
}  // namespace

extern "C" int futimens(int fd, const struct timespec times[2]) {
    static std::atomic<int> clamped{-1};  // the descriptor a time was clamped through last
    struct timespec kept[2] = {times[0], times[1]};
    const FileSystem now = fileSystem.load();
    if (now == FileSystem::Sticky && clamped.exchange(-1) == fd) return 0;
    if (now != FileSystem::Plain && kept[1].tv_nsec != UTIME_OMIT && kept[1].tv_sec > INT32_MAX) {
        kept[1] = {INT32_MAX, 0};
        clamped.store(fd);
    }
    return static_cast<int>(::syscall(SYS_utimensat, fd, nullptr, kept, 0));
}

namespace solvane::testing {
namespace {

constexpr std::int64_t kClamped = INT32_MAX;
// The time a mail file had before the restore, to the nanosecond; whole seconds for a file
// system without nanoseconds.
const struct timespec kBefore = {1'111'200'000, 123'456'789};
const struct timespec kBeforeInSeconds = {1'111'200'000, 0};
// A mail of 2099 differs from a file of 2005 only with a threshold far below zero.
const std::string kDays = "-40000";

// A mail sent in 2099, which a 32-bit file system can't hold, and one of 2005, which it can;
// both files dated 2005-03-19.
struct Mails {
    std::string late;
    std::string early;
};

Mails WriteMails(const std::string& folder, const struct timespec& before = kBefore) {
    const std::string late = folder + "/late.eml";
    const std::string early = folder + "/early.eml";
    const std::string head = "From: Bert <bert@example.org>\r\nSubject: Gruss\r\n";
    std::FILE* f = std::fopen(late.c_str(), "wb");
    std::fputs((head + "Date: Sun, 15 Mar 2099 10:20:30 +0100\r\n\r\nHallo\r\n").c_str(), f);
    std::fclose(f);
    f = std::fopen(early.c_str(), "wb");
    std::fputs((head + "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nHallo\r\n").c_str(), f);
    std::fclose(f);
    for (const std::string& path : {late, early}) SetTimes(path, before, before);
    return {late, early};
}

bool Equal(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string ReportRowOf(const std::string& report, const std::string& path) {
    const std::string text = ReadAll(report);
    const std::size_t at = text.find(path + ",");
    if (at == std::string::npos) return {};
    return text.substr(at, text.find("\r\n", at) - at);
}

const std::string kPutBackText =
    "solvane-cli: Bei 1 EML-Dateien ließ sich das Datum nicht setzen:\n"
    "  das Dateisystem hat eine andere Zeit gesetzt, die frühere ist wieder gesetzt: 1\n";

// The restore sets the mail of 2005 and leaves the one of 2099 exactly as it was: its time,
// clamped, was put back at once. The report and the summary say so; undo puts the other back.
void RestoreKeepsTheClampedMailAndUndoPutsTheOtherBack(const std::string& folder,
                                                       const std::string& reportFolder,
                                                       const struct timespec& before) {
    const Mails mails = WriteMails(folder, before);
    const std::string report = reportFolder + "/report.csv";
    const CliRun restore = Cli({"restore", "-d", kDays, "--report", report, folder});
    EXPECT_EQ(restore.status, 3);
    EXPECT_EQ(restore.err, kPutBackText);
    EXPECT_TRUE(Equal(StatTimes(mails.late).modified, before));
    EXPECT_EQ(ModifiedSeconds(mails.early), LocalSeconds(kMailDate));
    EXPECT_TRUE(ReportRowOf(report, mails.late).ends_with(",not-set,changed-put-back"))
        << ReportRowOf(report, mails.late);
    EXPECT_TRUE(ReportRowOf(report, mails.early).ends_with(",set,"));

    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_NE(undo.out.find("Bei 1 EML-Dateien das frühere Änderungsdatum wieder gesetzt."),
              std::string::npos)
        << undo.out;
    EXPECT_TRUE(Equal(StatTimes(mails.late).modified, before));
    EXPECT_TRUE(Equal(StatTimes(mails.early).modified, before));
}

TEST(Clamping, AClampedTimeIsPutBackAtOnceAndReportedSo) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    fileSystem.store(FileSystem::Clamps);
    RestoreKeepsTheClampedMailAndUndoPutsTheOtherBack(dir.MakeFolder("mail"), dir.path(), kBefore);
    fileSystem.store(FileSystem::Plain);
}

// Where the time before can't be put back either, the file keeps the clamped time: the
// summary says so, the journal holds that time, and undo sets the file back from it.
TEST(Clamping, ATimeThatCantBePutBackIsJournaledAndUndone) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Mails mails = WriteMails(dir.MakeFolder("mail"));
    fileSystem.store(FileSystem::Sticky);
    const CliRun restore =
        Cli({"restore", "-d", kDays, "--report", dir / "report.csv", dir / "mail"});
    fileSystem.store(FileSystem::Plain);
    EXPECT_EQ(restore.status, 3);
    EXPECT_EQ(restore.err,
              "solvane-cli: Bei 1 EML-Dateien ließ sich das Datum nicht setzen:\n"
              "  das Dateisystem hat eine andere Zeit gesetzt, die frühere ließ sich nicht "
              "wieder setzen: 1\n");
    EXPECT_EQ(ModifiedSeconds(mails.early), LocalSeconds(kMailDate));
    EXPECT_EQ(StatTimes(mails.late).modified.tv_sec, kClamped);
    EXPECT_TRUE(ReportRowOf(dir / "report.csv", mails.late).ends_with(",not-set,changed"));
    const std::vector<std::string> journals = ListJournals(dir / "state/solvane/journals");
    ASSERT_EQ(journals.size(), 1U);
    const std::optional<Journal> journal = ParseJournal(ReadAll(journals[0]));
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->entries.size(), 2U);
    for (const JournalEntry& entry : journal->entries) {
        if (entry.path == mails.late) {
            EXPECT_EQ(entry.set, (os::UtcTime{kClamped, 0}));
        }
    }

    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_TRUE(Equal(StatTimes(mails.late).modified, kBefore));
    EXPECT_TRUE(Equal(StatTimes(mails.early).modified, kBefore));
}

// A journal whose "before" time the file system can't hold (hand-made, or from another
// system) changes no file: undo puts the time it found back at once and says so.
TEST(Clamping, UndoOfAnImpossibleTimeBeforeLeavesTheFileAsItWas) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Mails mails = WriteMails(dir.MakeFolder("mail"));
    const std::string journal = dir.Write(
        "journal.txt", "solvane-journal 1\nkind restore\nfolder " + dir / "mail" +
                           "\nstarted 2026-12-15T19:06:55.000000000Z\nentry "
                           "@5000000000.000000000 " +
                           FormatUtcTime({kBefore.tv_sec, static_cast<int>(kBefore.tv_nsec)}) +
                           " " + mails.late + "\nfinished 2026-12-15T19:07:01.000000000Z\n");
    fileSystem.store(FileSystem::Clamps);
    const CliRun undo = Cli({"undo", journal});
    fileSystem.store(FileSystem::Plain);
    EXPECT_EQ(undo.status, 3);
    EXPECT_NE(undo.err.find(kPutBackText), std::string::npos) << undo.err;
    EXPECT_TRUE(Equal(StatTimes(mails.late).modified, kBefore));
}

// The same on a real ext4 file system with 128-byte inodes, mounted from an image.
TEST(Clamping, OnExt4WithSmallInodesTheClampedMailKeepsItsTime) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting an ext4 image needs root";
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const std::string image = dir / "ext4.img";
    const std::string mount = dir.MakeFolder("mnt");
    const std::string make = "truncate -s 8M " + image + " && mkfs.ext4 -q -F -I 128 " + image +
                             " >/dev/null 2>&1 && mount -o loop " + image + " " + mount +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {  // NOLINT(concurrency-mt-unsafe)
        GTEST_SKIP() << "no ext4 image could be made and mounted (mkfs.ext4, loop devices)";
    }
    fileSystem.store(FileSystem::Plain);
    RestoreKeepsTheClampedMailAndUndoPutsTheOtherBack(mount, dir.path(), kBeforeInSeconds);
    EXPECT_EQ(::umount2(mount.c_str(), 0), 0);
}

}  // namespace
}  // namespace solvane::testing
