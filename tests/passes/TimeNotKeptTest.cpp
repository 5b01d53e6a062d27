// A file system that takes the call to set a time and keeps the old one, as some network and
// FUSE file systems do: the restore pass reads the time back and counts such a file as not
// set. The system's call is replaced for this whole test program: futimens succeeds without
// changing anything while `ignoreTimes` is set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"

namespace {
std::atomic<bool> ignoreTimes{false};
}  // namespace

extern "C" int futimens(int fd, const struct timespec times[2]) {
    if (ignoreTimes.load()) return 0;
    return static_cast<int>(::syscall(SYS_utimensat, fd, nullptr, times, 0));
}

namespace solvane::testing {
namespace {

const CivilDateTime kLater = HoursAfter(kMailDate, 72);

TEST(TimeNotKept, AFileSystemThatKeepsItsTimeSetsNothing) {
    const TempDir dir;
    const std::string a = WriteSampleMail(dir, "a.eml", SampleKind::Date, kLater);
    const std::string b = WriteSampleMail(dir, "b.eml", SampleKind::Received, kLater);
    for (const int readers : {1, 16}) {
        ignoreTimes.store(true);
        FakeHost host;
        host.SetLines({a, b}, dir.path());
        PassCounters counters;
        RunPass(PassKind::Restore, host, counters, host.folder, readers);
        ignoreTimes.store(false);
        EXPECT_EQ(counters.DifferingCount, 2);
        EXPECT_EQ(counters.SetCount + counters.SetCountFallback, 0);
        EXPECT_EQ(host.results, std::vector<std::string>{a});
        const std::vector<std::pair<std::string, os::SetResult>> notSet = {
            {a, os::SetResult::TimeNotKept}, {b, os::SetResult::TimeNotKept}};
        EXPECT_EQ(host.notSet, notSet);
        EXPECT_EQ(ModifiedSeconds(a), LocalSeconds(kLater));
    }
    ignoreTimes.store(true);
    std::ostringstream out, err;
    const int status = RunCli({"restore", dir.path()}, out, err);
    ignoreTimes.store(false);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(out.str(), a + "\nEML-Dateien gesamt: 2\n"
                             "Bei 0 EML-Dateien das original Mail-Sende-Datum gesetzt. \n");
    EXPECT_EQ(err.str(),
              "solvane-cli: Bei 2 EML-Dateien ließ sich das Datum nicht setzen:\n"
              "  das Dateisystem hat eine andere Zeit behalten: 2\n");
    // Where the time is kept, the same files are set.
    FakeHost host;
    host.SetLines({a, b}, dir.path());
    PassCounters counters;
    RunPass(PassKind::Restore, host, counters, host.folder);
    EXPECT_EQ(counters.SetCount, 2);
    EXPECT_TRUE(host.notSet.empty());
    EXPECT_EQ(ModifiedSeconds(a), LocalSeconds(kMailDate));
}

}  // namespace
}  // namespace solvane::testing
