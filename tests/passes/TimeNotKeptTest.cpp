// A file system that takes the call to set a time and keeps the old one, as some network and
// FUSE file systems do: the restore pass reads the time back and counts such a file as not
// set. The system's calls are replaced for this whole test program: futimens succeeds
// without changing anything while `ignoreTimes` is set, and fstatfs reports the kind of
// file system `fakeKind` names (FUSE by default) while it isn't 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "os/File.h"
#include "os/Time.h"
#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"

namespace {
constexpr long kFuse = 0x65735546;
constexpr long kExt4 = 0xEF53;
std::atomic<bool> ignoreTimes{false};
std::atomic<long> fakeKind{kFuse};
}  // namespace

extern "C" int futimens(int fd, const struct timespec times[2]) {
    if (ignoreTimes.load()) return 0;
    return static_cast<int>(::syscall(SYS_utimensat, fd, nullptr, times, 0));
}

extern "C" int fstatfs(int fd, struct statfs* buf) {
    const int result = static_cast<int>(::syscall(SYS_fstatfs, fd, buf));
    if (result == 0 && fakeKind.load() != 0) buf->f_type = fakeKind.load();
    return result;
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

// On a file system known to keep whole seconds of 1970 to 2038 once the call succeeds, such
// a time is not read back; any other time still is.
TEST(TimeNotKept, AKnownFileSystemIsTrustedOnlyWithTimesItHolds) {
    const TempDir dir;
    const std::string mail = WriteSampleMail(dir, "a.eml", SampleKind::Date, kLater);
    struct Case {
        long kind;
        os::UtcTime time;
        os::SetResult result;
    };
    const std::vector<Case> cases = {
        {kExt4, {1'600'000'000, 0}, os::SetResult::Set},
        {kExt4, {1'600'000'000, 5}, os::SetResult::TimeNotKept},
        {kExt4, {2'200'000'000, 0}, os::SetResult::TimeNotKept},
        {kExt4, {-300'000'000, 0}, os::SetResult::TimeNotKept},
        {kFuse, {1'600'000'000, 0}, os::SetResult::TimeNotKept},
    };
    for (const Case& c : cases) {
        fakeKind.store(c.kind);
        const os::ChosenFolder folder(dir.path());
        os::FileOpener opener;
        ignoreTimes.store(true);
        const os::SetResult result =
            folder.SetLastWrite(opener.OpenInside(folder, mail), mail, c.time);
        ignoreTimes.store(false);
        EXPECT_EQ(result, c.result) << c.kind << " " << c.time.seconds << "." << c.time.nanoseconds;
    }
    fakeKind.store(kFuse);
}

}  // namespace
}  // namespace solvane::testing
