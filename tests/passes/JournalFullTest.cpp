// A journal whose disk fills in the middle of a restore: the pass stops before it sets any
// file whose entry is not on the disk, every file it set is in the journal, and an undo puts
// them all back. The system's write is replaced for this whole test program: once armed, it
// refuses (no space) every write to a journal after the number of writes it still lets
// through.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/File.h"
#include "os/OutputFile.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "passes/Undo.h"
#include "tests/cli/CliRun.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace {

std::atomic<bool> diskFills{false};
std::atomic<int> journalWritesLeft{0};

bool IsJournal(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0) return false;
    const std::string_view name(target, static_cast<std::size_t>(length));
    return name.ends_with("-restore.txt") || name.ends_with("-undo.txt");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    if (diskFills.load() && IsJournal(fd)) {
        if (journalWritesLeft.load() <= 0) {
            errno = ENOSPC;
            return -1;
        }
        --journalWritesLeft;
    }
    return ::syscall(SYS_write, fd, bytes, count);
}

namespace solvane::testing {
namespace {

// The plan of an undo of `journal` alone, as PlanUndo makes it of a journal read.
UndoPlan PlanFor(const Journal& journal) {
    UndoPlan plan;
    plan.journal = journal;
    return plan;
}

// Lets `writes` more journal writes through from now on, then refuses the rest.
class DiskFillsAfter {
  public:
    explicit DiskFillsAfter(int writes) {
        journalWritesLeft.store(writes);
        diskFills.store(true);
    }
    ~DiskFillsAfter() { diskFills.store(false); }
    DiskFillsAfter(const DiskFillsAfter&) = delete;
    DiskFillsAfter& operator=(const DiskFillsAfter&) = delete;
};

// More differing mails than the first batch of a journal takes, each with a modification
// time of its own down to the nanosecond, so that only an exact undo gives them back.
constexpr std::size_t kMails = 60;

struct Mails {
    std::vector<std::string> paths;
    std::vector<FileTimes> times;
    explicit Mails(const TempDir& dir) {
        const CivilDateTime later = HoursAfter(kMailDate, 24 * 40);
        for (std::size_t i = 0; i < kMails; ++i) {
            const SampleKind kind = i % 2 == 0 ? SampleKind::Date : SampleKind::Received;
            paths.push_back(
                WriteSampleMail(dir, "mail/m" + std::to_string(100 + i) + ".eml", kind, later));
            SetTimes(paths.back(), {1'500'000'000, 0},
                     {LocalSeconds(later) + 1, 1000 * static_cast<long>(i) + 7});
            times.push_back(StatTimes(paths.back()));
        }
    }
    // The mails that carry the mail's date now, in list order; every other one must still
    // have its own time.
    [[nodiscard]] std::vector<std::string> SetNow() const {
        std::vector<std::string> set;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (ModifiedSeconds(paths[i]) == LocalSeconds(kMailDate)) {
                set.push_back(paths[i]);
                continue;
            }
            EXPECT_EQ(StatTimes(paths[i]).modified.tv_sec, times[i].modified.tv_sec) << i;
            EXPECT_EQ(StatTimes(paths[i]).modified.tv_nsec, times[i].modified.tv_nsec) << i;
        }
        return set;
    }
    void ExpectTheirOwnTimes() const {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(StatTimes(paths[i]).modified.tv_sec, times[i].modified.tv_sec) << i;
            EXPECT_EQ(StatTimes(paths[i]).modified.tv_nsec, times[i].modified.tv_nsec) << i;
        }
    }
};

std::vector<std::string> PathsIn(const Journal& journal) {
    std::vector<std::string> paths;
    for (const JournalEntry& entry : journal.entries) paths.push_back(entry.path);
    return paths;
}

std::optional<Journal> ReadJournal(const std::string& path) {
    const std::optional<std::string> text = os::ReadWholeFile(path);
    return text ? ParseJournal(*text) : std::nullopt;
}

class Silent : public UndoHost {
  public:
    void Done(const JournalEntry&, UndoOutcome outcome, os::SetResult) override {
        if (outcome == UndoOutcome::PutBack) ++putBack;
    }
    std::size_t putBack = 0;
};

// The disk fills once the journal's head and its first batch are on it (1), or at once
// after the head (0): the files of the batches on the disk are set, no other is.
TEST(JournalFull, ThePassStopsBeforeAnyFileItCouldNotRecord) {
    for (const int batchesTaken : {0, 1}) {
        for (const int readers : {1, 16}) {
            const TempDir dir;
            const Mails mails(dir);
            FakeHost host;
            host.SetLines(mails.paths, dir / "mail");
            auto writer =
                JournalWriter::Start(dir / "journals", JournalKind::Restore, dir / "mail");
            ASSERT_NE(writer, nullptr);
            PassCounters counters;
            PassEnd end = PassEnd::Done;
            {
                const DiskFillsAfter full(batchesTaken);
                end =
                    RunPass(PassKind::Restore, host, counters, host.folder, readers, writer.get());
                EXPECT_FALSE(writer->Finish());
            }
            EXPECT_EQ(end, PassEnd::JournalFailed);

            // Files are set batch by batch in list order: the first ones, as many as the
            // batches that reached the disk hold.
            const std::vector<std::string> set = mails.SetNow();
            const std::optional<Journal> journal = ReadJournal(writer->Path());
            ASSERT_TRUE(journal);
            EXPECT_EQ(journal->damagedLines, 0U);
            EXPECT_FALSE(journal->finished);
            EXPECT_EQ(PathsIn(*journal), set);
            EXPECT_EQ(set, std::vector<std::string>(
                               mails.paths.begin(),
                               mails.paths.begin() + static_cast<std::ptrdiff_t>(set.size())));
            if (batchesTaken == 0) {
                EXPECT_TRUE(set.empty());
            } else {
                EXPECT_GT(set.size(), 0U);
                EXPECT_LT(set.size(), kMails);
            }
            // The host heard of the files that were set, and of no other.
            EXPECT_EQ(host.progress.size(), set.size());
            EXPECT_EQ(static_cast<std::size_t>(counters.SetCount + counters.SetCountFallback),
                      set.size());

            Silent undo;
            EXPECT_EQ(UndoJournal(PlanFor(*journal), undo, nullptr), UndoEnd::Done);
            EXPECT_EQ(undo.putBack, set.size());
            mails.ExpectTheirOwnTimes();
        }
    }
}

TEST(JournalFull, TheCommandSaysSoEndsWithOneAndTheUndoPutsBackWhatWasSet) {
    for (const int batchesTaken : {0, 1}) {
        const TempDir dir;
        const Mails mails(dir);
        const JournalsIn home(dir / "state");
        CliRun restore{};
        {
            // The head of the journal is its first write.
            const DiskFillsAfter full(1 + batchesTaken);
            restore = Cli({"restore", "-r", dir / "mail"});
        }
        EXPECT_EQ(restore.status, 1);
        EXPECT_NE(restore.err.find("solvane-cli: Das Journal ließ sich nicht weiterschreiben; der "
                                   "Durchlauf wurde angehalten."),
                  std::string::npos)
            << restore.err;
        EXPECT_NE(restore.out.find("Abgebrochen nach "), std::string::npos) << restore.out;
        // Every file set is in the journal, and only those are.
        std::vector<std::string> set = mails.SetNow();
        const std::vector<std::string> journals = ListJournals(dir / "state/solvane/journals");
        ASSERT_EQ(journals.size(), 1U);
        const std::optional<Journal> journal = ReadJournal(journals.back());
        ASSERT_TRUE(journal);
        std::vector<std::string> recorded = PathsIn(*journal);
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(recorded, set);
        EXPECT_EQ(set.empty(), batchesTaken == 0) << set.size();
        EXPECT_LT(set.size(), kMails);

        // A journal without entries is no restore to undo.
        const CliRun undo = Cli({"undo", "--no-journal"});
        EXPECT_EQ(undo.status, set.empty() ? 2 : 0) << undo.err;
        if (!set.empty()) {
            EXPECT_NE(
                undo.out.find("Bei " + std::to_string(set.size()) + " EML-Dateien das frühere"),
                std::string::npos)
                << undo.out;
        }
        mails.ExpectTheirOwnTimes();
    }
}

}  // namespace
}  // namespace solvane::testing
