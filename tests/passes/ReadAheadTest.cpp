// Passes with the files read ahead by many readers against passes that read one file after
// the other: the same calls to the host in the same order, the same counters and the same
// file dates, over a generated tree larger than the readers' window.
// The threads of the process are counted in /proc on Linux, by a snapshot on Windows.
#ifdef _WIN32
#include <windows.h>
// (after windows.h, which it needs)
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

constexpr int kMails = 700;  // more than the readers' window of 512 files

// The relative path, kind, file date and write permission of generated mail `i`: every
// strategy, read-only files, files dated before, on and long after their mail date, in a
// few folders, with lines between them that name no mail file.
struct Generated {
    std::string relative;
    SampleKind kind;
    int hoursAfterMail;
    bool readOnly;
};

Generated MailNumber(int i) {
    static constexpr SampleKind kKinds[] = {SampleKind::Received, SampleKind::ReceivedFallback,
                                            SampleKind::Date, SampleKind::UnparsableDate,
                                            SampleKind::NoDate};
    return {"f" + std::to_string(i % 7) + "/m" + std::to_string(i) + ".eml", kKinds[i % 5],
            (i * 37) % 500 - 100, i % 11 == 0};
}

// Writes the tree into `dir` and returns the file list a user might leave for the pass.
std::vector<std::string> WriteTree(const TempDir& dir) {
    std::vector<std::string> lines;
    for (int i = 0; i < kMails; ++i) {
        const Generated mail = MailNumber(i);
        const std::string path = WriteSampleMail(dir, mail.relative, mail.kind,
                                                 HoursAfter(kMailDate, mail.hoursAfterMail));
        if (mail.readOnly) MakeReadOnly(path);
        lines.push_back(path);
        if (i % 50 == 0) lines.push_back(dir / ("f" + std::to_string(i % 7) + "/missing.eml"));
        if (i % 60 == 0) lines.push_back(dir / "f1");
        if (i % 70 == 0) lines.push_back("");
    }
    if (CanMakeFifos()) {  // not on Windows
        MakeFifo(dir / "f3/pipe.eml");
        lines.push_back(dir / "f3/pipe.eml");
    }
    lines.push_back(lines.front());  // the same file twice
    return lines;
}

// What a host saw, with the tree's folder taken out of every text, and the tree's dates.
struct Outcome {
    std::vector<std::string> calls;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    int thresholdReads;
    int differing, set, setFallback;
    std::map<std::string, std::time_t> dates;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string WithoutFolder(std::string text, const std::string& folder) {
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder)) {
        text.replace(at, folder.size(), "<tree>");
    }
    return text;
}

Outcome RunBoth(int readers) {
    const TempDir dir;
    FakeHost host;
    host.SetLines(WriteTree(dir), dir.path());
    // The threshold changes from one read to the next, so reading it out of order would show.
    host.thresholds.clear();
    for (int i = 0; i < kMails; ++i) host.thresholds.push_back(i % 13 == 0 ? 5 : (i % 3) - 1);
    PassCounters counters;
    Outcome outcome;
    RunPass(PassKind::Check, host, counters, host.folder, readers);
    RunPass(PassKind::Restore, host, counters, host.folder, readers);
    for (const std::string& call : host.calls)
        outcome.calls.push_back(WithoutFolder(call, dir.path()));
    outcome.progress = host.progress;
    outcome.thresholdReads = host.thresholdReads;
    outcome.differing = counters.DifferingCount;
    outcome.set = counters.SetCount;
    outcome.setFallback = counters.SetCountFallback;
    for (int i = 0; i < kMails; ++i) {
        const std::string relative = MailNumber(i).relative;
        outcome.dates[relative] = ModifiedSeconds(dir / relative);
    }
    return outcome;
}

TEST(ReadAhead, ManyReadersGiveWhatOneGives) {
    const Outcome alone = RunBoth(1);
    // The tree holds enough of every kind that the comparison means something.
    ASSERT_GT(alone.differing, 50);
    ASSERT_GT(alone.set, 20);
    ASSERT_GT(alone.setFallback, 10);
    for (const int readers : {2, 3, 16, 64}) {
        SCOPED_TRACE(std::to_string(readers) + " readers");
        const Outcome ahead = RunBoth(readers);
        EXPECT_EQ(ahead.calls, alone.calls);
        EXPECT_EQ(ahead.progress, alone.progress);
        EXPECT_EQ(ahead.thresholdReads, alone.thresholdReads);
        EXPECT_EQ(ahead.differing, alone.differing);
        EXPECT_EQ(ahead.set, alone.set);
        EXPECT_EQ(ahead.setFallback, alone.setFallback);
        EXPECT_EQ(ahead.dates, alone.dates);
    }
}

// The threads of this process, as the system counts them.
#ifdef _WIN32
std::size_t ThreadCount() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    std::size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
    }
    ::CloseHandle(snapshot);
    return count;
}
#else
std::size_t ThreadCount() {
    std::size_t count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(tasks);
    return count;
}
#endif

// The threads of this process once those that ended are gone, or after 10 s. A joined
// thread may still be counted a moment: the system wakes whoever joins it as it lets go of
// its memory, before it takes the thread out of the process's list. A thread that runs on
// stays counted.
std::size_t ThreadCountOnceEnded(std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t count = ThreadCount();
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadCount();
    }
    return count;
}

class FailingHost : public FakeHost {
  public:
    int failAt = 0;
    std::int32_t Threshold() override {
        if (++thresholdReads == failAt) throw std::runtime_error("host failure");
        return 0;
    }
};

// An exception from the host leaves the pass as it would without readers, with every file
// before it set and none behind it, and no reader left running.
TEST(ReadAhead, AnEscapingErrorStopsEveryReader) {
    // A pass that ends normally first: a sanitizer may keep a thread of its own from the
    // first thread the process starts.
    {
        const TempDir dir;
        FakeHost host;
        host.SetLines({WriteSampleMail(dir, "m.eml", SampleKind::Date, kMailDate)});
        PassCounters counters;
        RunPass(PassKind::Check, host, counters, host.folder, 16);
    }
    for (const int failAt : {1, 2, 40}) {
        SCOPED_TRACE("failing at threshold read " + std::to_string(failAt));
        const TempDir dir;
        std::vector<std::string> paths;
        for (int i = 0; i < 60; ++i) {
            paths.push_back(WriteSampleMail(dir, "m" + std::to_string(i) + ".eml", SampleKind::Date,
                                            HoursAfter(kMailDate, 72)));
        }
        // Counted once the fixture is written: Wine starts a thread of its own for that.
        const std::size_t threadsBefore = ThreadCount();
        FailingHost host;
        host.failAt = failAt;
        host.SetLines(paths, dir.path());
        PassCounters counters;
        EXPECT_THROW(RunPass(PassKind::Restore, host, counters, host.folder, 16),
                     std::runtime_error);
        EXPECT_EQ(host.calls.back(), "End");
        EXPECT_EQ(host.results.size(), static_cast<std::size_t>(failAt - 1));
        for (int i = 0; i < 60; ++i) {
            const CivilDateTime expected = i < failAt - 1 ? kMailDate : HoursAfter(kMailDate, 72);
            EXPECT_EQ(ModifiedSeconds(paths[static_cast<std::size_t>(i)]), LocalSeconds(expected))
                << i;
        }
        EXPECT_EQ(ThreadCountOnceEnded(threadsBefore), threadsBefore);
    }
}

}  // namespace
}  // namespace solvane::testing
