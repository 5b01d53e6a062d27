// A process that may open only a few files (ulimit -n 4 to 6): check, restore and undo say so
// at once, with the limit, and change nothing; at the least limit they run as usual. Where
// descriptors run out in the middle of a pass all the same, it waits a bounded time and then
// stops with the limit named. Each run happens in a child process whose descriptor limit is
// lowered, and which an alarm ends should it wait for ever. (Windows has no such limit.)
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "os/Process.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

const CivilDateTime kLater = HoursAfter(kMailDate, 72);
constexpr unsigned kAlarmSeconds = 60;

// The descriptors this process has open.
rlim_t OpenNow() {
    rlimit limit{};
    (void)::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur - os::SpareHandles();
}

// In a child: lowers the limit to `limit`, or with `spare` to as many more than the child has
// open, runs solvane-cli with `args` and writes its standard error to `errFile`; exits with
// its status.
[[noreturn]] void RunUnderLimit(rlim_t limit, const std::vector<std::string>& args,
                                const std::string& errFile, bool spare = false) {
    ::alarm(kAlarmSeconds);
    std::ostringstream out, err;
    // Opened first: under the limit there may be no descriptor left for it.
    std::FILE* e = std::fopen(errFile.c_str(), "w");
    if (e == nullptr) std::_Exit(101);
    if (spare) limit += OpenNow();
    const rlimit lowered{limit, limit};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) std::_Exit(100);
    const int status = RunCli(args, out, err);
    std::fputs(err.str().c_str(), e);
    std::fclose(e);
    std::_Exit(status);
}

class LowLimit : public ::testing::Test {
  protected:
    LowLimit() : home_(dir / "state") {
        GTEST_FLAG_SET(death_test_style, "fast");  // the child works on this test's files
        for (int i = 0; i < 30; ++i) {
            mails.push_back(WriteSampleMail(
                dir, "mail/f" + std::to_string(i % 3) + "/m" + std::to_string(i) + ".eml",
                SampleKind::Date, kLater));
        }
    }
    [[nodiscard]] std::vector<std::string> Journals() const {
        return ListJournals(dir / "state/solvane/journals");
    }
    [[nodiscard]] std::size_t StillLater() const {
        std::size_t n = 0;
        for (const std::string& mail : mails) n += ModifiedSeconds(mail) == LocalSeconds(kLater);
        return n;
    }

    TempDir dir;
    std::vector<std::string> mails;
    std::string err = dir / "err";

  private:
    JournalsIn home_;
};

// Below the least limit nothing runs, nothing changes, and no journal or report is left.
TEST_F(LowLimit, BelowTheLeastLimitEveryCommandRefusesAtOnce) {
    std::ostringstream out, error;
    ASSERT_EQ(RunCli({"restore", "-r", dir / "mail"}, out, error), 0) << error.str();
    ASSERT_EQ(StillLater(), 0U);
    const std::vector<std::string> before = Journals();
    ASSERT_EQ(before.size(), 1U);
    const std::vector<std::vector<std::string>> commands = {
        {"check", "-r", "--report", dir / "report.csv", dir / "mail"},
        {"restore", "-r", "--report", dir / "report.csv", dir / "mail"},
        {"undo"},
    };
    for (const rlim_t limit : {rlim_t{4}, rlim_t{5}, rlim_t{6}}) {
        for (const std::vector<std::string>& command : commands) {
            const std::string what = command[0] + " at " + std::to_string(limit);
            EXPECT_EXIT(RunUnderLimit(limit, command, err), ::testing::ExitedWithCode(1), "")
                << what;
            const std::string text = ReadAll(err);
            EXPECT_NE(text.find("höchstens " + std::to_string(limit) + " Dateien"),
                      std::string::npos)
                << what << ": " << text;
            EXPECT_NE(text.find("ulimit -n"), std::string::npos) << what << ": " << text;
            EXPECT_NE(text.find("Es wurde keine Datei geändert."), std::string::npos) << what;
            EXPECT_EQ(Journals(), before) << what;
            EXPECT_FALSE(ParseJournal(ReadAll(before[0]))->undone) << what;
            EXPECT_EQ(StillLater(), 0U) << what;
            EXPECT_FALSE(std::filesystem::exists(PathOf(dir / "report.csv"))) << what;
        }
    }
}

// At the least limit a restore with its journal and report, and its undo, run through; one
// descriptor fewer and the restore refuses.
TEST_F(LowLimit, AtTheLeastLimitRestoreAndUndoRunThrough) {
    const std::vector<std::string> restore = {"restore", "-r", "--report", dir / "report.csv",
                                              dir / "mail"};
    EXPECT_EXIT(RunUnderLimit(kFewestSpareHandles - 1, restore, err, true),
                ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(StillLater(), mails.size());
    EXPECT_EXIT(RunUnderLimit(kFewestSpareHandles, restore, err, true),
                ::testing::ExitedWithCode(0), "")
        << ReadAll(err);
    EXPECT_EQ(StillLater(), 0U) << ReadAll(err);
    EXPECT_TRUE(ReadAll(dir / "report.csv").starts_with("path,"));
    EXPECT_EXIT(RunUnderLimit(kFewestSpareHandles, {"undo"}, err, true),
                ::testing::ExitedWithCode(0), "")
        << ReadAll(err);
    EXPECT_EQ(StillLater(), mails.size()) << ReadAll(err);
}

// A host that takes every descriptor left before the pass opens its first file, as another
// part of a program might: the pass waits a bounded time, then stops and says why.
class GreedyHost : public FakeHost {
  public:
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override {
        FakeHost::ForEachFileLine([&](std::u16string_view line) {
            for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) taken.push_back(fd);
            use(line);
        });
    }
    ~GreedyHost() override {
        for (const int fd : taken) ::close(fd);
    }
    std::vector<int> taken;
};

int PassThatRunsOutOfDescriptors(const std::vector<std::string>& lines, const std::string& folder,
                                 int readers) {
    ::alarm(kAlarmSeconds);
    const rlimit lowered{256, 256};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return 100;
    GreedyHost host;
    host.SetLines(lines, folder);
    PassCounters counters;
    const PassEnd end = RunPass(PassKind::Restore, host, counters, host.folder, readers);
    if (end != PassEnd::OutOfHandles) return 102;
    if (host.resultLabel.find("Abgebrochen nach 0 von 30 ") != 0) return 103;
    return counters.DifferingCount == 0 ? 0 : 104;
}

TEST_F(LowLimit, DescriptorsRunningOutMidwayStopThePassAfterBoundedWaits) {
#ifdef __SANITIZE_ADDRESS__
    // UBSan's check of a virtual call opens a pipe of its own; with no descriptor left it
    // takes every call for one on a broken object.
    GTEST_SKIP() << "the sanitizers need descriptors of their own; runs in the other builds";
#endif
    for (const int readers : {1, 16}) {
        EXPECT_EXIT(std::_Exit(PassThatRunsOutOfDescriptors(mails, dir / "mail", readers)),
                    ::testing::ExitedWithCode(0), "")
            << readers << " readers";
        EXPECT_EQ(StillLater(), mails.size());
    }
}

}  // namespace
}  // namespace solvane::testing

#endif
