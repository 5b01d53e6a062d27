// Links swapped in while a restore runs, as another user with write access to the folder can
// do: a thread exchanges a sub-folder, and mail files, with links to files outside the
// folder, over and over. Whatever the pass meets, no file outside the folder is changed, also
// when a journaled pass sets its files on setters' threads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "os/File.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

constexpr int kMails = 40;
const CivilDateTime kLater = HoursAfter(kMailDate, 72);

bool Exchange(const std::string& a, const std::string& b) {
    return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

TEST(LinkSwap, NoSwapLeadsARestoreOutOfTheFolder) {
    const TempDir dir;
    std::vector<std::string> lines;
    std::vector<std::string> outside;
    for (int i = 0; i < kMails; ++i) {
        const std::string n = std::to_string(i);
        lines.push_back(WriteSampleMail(dir, "in/sub/m" + n + ".eml", SampleKind::Date, kLater));
        lines.push_back(WriteSampleMail(dir, "in/top" + n + ".eml", SampleKind::Received, kLater));
        outside.push_back(WriteSampleMail(dir, "out/m" + n + ".eml", SampleKind::Date, kLater));
        outside.push_back(WriteSampleMail(dir, "out/top" + n + ".eml", SampleKind::Date, kLater));
        MakeLink(dir / ("out/top" + n + ".eml"), dir / ("in/top" + n + ".swap"));
    }
    MakeLink("../out", dir / "in/sub.swap");
    if (!Exchange(dir / "in/sub", dir / "in/sub.swap")) GTEST_SKIP() << "no RENAME_EXCHANGE";
    ASSERT_TRUE(Exchange(dir / "in/sub", dir / "in/sub.swap"));

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            (void)Exchange(dir / "in/sub", dir / "in/sub.swap");
            for (int i = 0; i < kMails && !stop.load(); i += 3) {
                const std::string n = std::to_string(i);
                (void)Exchange(dir / ("in/top" + n + ".eml"), dir / ("in/top" + n + ".swap"));
            }
            swaps.fetch_add(1);
        }
    });
    int set = 0;
    int outsideRefused = 0;
    for (int round = 0; round < 40; ++round) {
        FakeHost host;
        host.SetLines(lines, dir / "in");
        PassCounters counters;
        // With and without readers, and every other time with a journal, whose files are
        // set by setters of their own.
        std::unique_ptr<JournalWriter> journal;
        if (round % 4 >= 2) {
            journal = JournalWriter::Start(dir / "journals", JournalKind::Restore, dir / "in");
            ASSERT_NE(journal, nullptr);
        }
        RunPass(PassKind::Restore, host, counters, host.folder, round % 2 == 0 ? 16 : 1,
                journal.get());
        if (journal) {
            EXPECT_TRUE(journal->Finish());
        }
        set += counters.SetCount + counters.SetCountFallback;
        for (const auto& [path, reason] : host.notSet) {
            if (reason == os::SetResult::Outside) ++outsideRefused;
        }
    }
    stop.store(true);
    swapper.join();

    for (const std::string& path : outside) {
        EXPECT_EQ(ModifiedSeconds(path), LocalSeconds(kLater)) << path;
    }
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(set, 0);  // the mails inside were set where the pass met them
    RecordProperty("outside refused", outsideRefused);
}

}  // namespace
}  // namespace solvane::testing
