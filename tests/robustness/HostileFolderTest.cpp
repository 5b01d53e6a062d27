// A messy mail archive run through the whole core: collection, check pass, restore pass and
// a second restore. The folder holds what real archives hold: truncated downloads,
// attachments and zero-filled files saved as .eml, a sparse 2 GiB file, a FIFO and a socket
// named like mails, dangling links, a link cycle between folders, a folder nobody may read,
// names with line breaks, invalid UTF-8, blanks and wildcard characters, read-only and
// hidden mails, and good mails. The core must finish, list exactly the mail files, change
// no byte, size or permission of anything, and change last-write times exactly where the
// restore pass says it set a date.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "engine/SendDate.h"
#include "files/MailFileCollection.h"
#include "passes/Passes.h"
#include "tests/robustness/FileFingerprint.h"
#include "tests/robustness/HostileArchive.h"
#include "tests/support/TempDir.h"
#include "texts/Outcome.h"

namespace solvane {
namespace {

using testing::ArchiveRows;
using testing::BuildArchive;
using testing::ContentFingerprint;
using testing::EntryTimes;
using testing::kOddEntries;
using testing::LocalSeconds;
using testing::MailRow;
using testing::Outcome;
using testing::TempDir;

// Whether this process can list the folder: root can, everybody else can't.
bool CanList(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return false;
    ::closedir(listing);
    return true;
}

// The collection rules: regular *.eml files (ASCII case ignored, dot files included) in
// byte order, then each sub-folder's whole result in name order; every folder once however
// links lead back to it; no FIFOs, sockets, dangling links or names with a line break.
std::vector<std::string> ExpectedListing(bool lockedListable) {
    std::vector<std::string> listing = {
        " leading blank.eml",
        ".eml",
        ".hidden.eml",
        "M\xC3\xA4rz.eml",
        "UPPER.EML",
        "bad-date.eml",
        "bad-\xE4\xFF.eml",
        "big-sparse.eml",
        "binary.eml",
        "empty.eml",
        "fallback.eml",
        "good-date.eml",
        "good-received.eml",
        "older-file.eml",
        "one.eml",
        "readonly-date.eml",
        "readonly-received.eml",
        "same-date.eml",
        "star*.eml",
        "truncated.eml",
        "what?.eml",
        "with blanks .eml",
        "zeros.eml",
    };
    if (lockedListable) listing.push_back("locked/inside.eml");
    for (const char* path : {"loopA/a.eml", "loopA/toB/b.eml", "sub/z-first.eml", "sub/a/inner.eml",
                             "x.eml/inner.eml"}) {
        listing.push_back(path);
    }
    return listing;
}

class VectorTarget : public LineTarget {
  public:
    void BeginUpdate() override { ++openUpdates; }
    void EndUpdate() override { --openUpdates; }
    void Clear() override { lines.clear(); }
    void Add(std::u16string_view line) override { lines.emplace_back(line); }

    std::vector<std::u16string> lines;
    int openUpdates = 0;
};

class RecordingHost : public PassHost {
  public:
    std::size_t FileLineCount() override { return lines.size(); }
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override {
        for (const std::u16string& line : lines) use(line);
    }
    std::int32_t Threshold() override { return 0; }
    void ClearResults() override { results.clear(); }
    void BeginResults() override { ++openResults; }
    void AddResult(std::u16string_view path) override { results.emplace_back(path); }
    void EndResults() override { --openResults; }
    // The message a front end shows of what a pass returned, if any.
    void Show(const PassOutcome& outcome) {
        if (outcome.end == PassEnd::NoFiles) messages.emplace_back(kNoFolderMessage);
    }

    std::vector<std::u16string> lines;
    std::vector<std::u16string> results;
    std::vector<std::u16string> messages;
    int openResults = 0;
};

// What can be found out about an entry: nothing when this process can't reach it.
struct EntryState {
    std::optional<ContentFingerprint> content;
    std::optional<EntryTimes> times;
};

EntryState StateOf(const std::string& path) {
    EntryState state;
    try {
        state.content = testing::FingerprintOf(path);
        state.times = testing::TimesOf(path);
    } catch (const std::runtime_error&) {
        // Inside the folder nobody may read, for a process without root's rights.
        return state;
    }
    // Following a link or listing a folder renews its access time (relatime), and this test
    // does both itself; only the access times of files are the core's to keep.
    if (!S_ISREG(state.content->mode) && !S_ISFIFO(state.content->mode) &&
        !S_ISSOCK(state.content->mode)) {
        state.times->accessedSeconds = 0;
        state.times->accessedNanoseconds = 0;
    }
    return state;
}

// Run with the files read one after the other by the pass itself, and read ahead by many
// readers: both must give exactly the same.
class HostileFolderTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        BuildArchive(dir_);
        lockedListable_ = CanList(dir_ / "locked");
        for (const std::string& relative : ExpectedListing(lockedListable_)) {
            listed_.emplace(relative, WidenName(dir_ / relative));
        }
        for (const MailRow& row : ArchiveRows()) rows_.emplace(row.path, row);
        before_ = Snapshot();
    }

    std::map<std::string, EntryState> Snapshot() const {
        std::map<std::string, EntryState> states;
        for (const MailRow& row : ArchiveRows()) states[row.path] = StateOf(dir_ / row.path);
        for (const std::string& odd : kOddEntries) states[odd] = StateOf(dir_ / odd);
        return states;
    }

    // What the passes do to the row, given whether the collection listed it.
    Outcome EffectiveOutcome(const MailRow& row) const {
        return listed_.count(row.path) != 0 ? row.outcome : Outcome::Unchanged;
    }

    // The listed paths whose rows satisfy `keep`, in list order.
    template <typename Keep>
    std::vector<std::u16string> ListedWhere(Keep keep) const {
        std::vector<std::u16string> paths;
        for (const std::string& relative : ExpectedListing(lockedListable_)) {
            if (keep(rows_.at(relative))) paths.push_back(WidenName(dir_ / relative));
        }
        return paths;
    }

    static bool IsDiffering(const MailRow& row) { return row.outcome != Outcome::Unchanged; }

    TempDir dir_;
    bool lockedListable_ = false;
    std::map<std::string, std::u16string> listed_;
    std::map<std::string, MailRow> rows_;
    std::map<std::string, EntryState> before_;
};

TEST_P(HostileFolderTest, CollectionAndPassesChangeExactlyTheDatesTheyReport) {
    // Collection.
    VectorTarget target;
    const auto label =
        FolderLabelText(CollectMailFiles(WidenName(dir_.path()), u"*.eml", target, true, true));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(*label, u"Auch Unterordner von: " + WidenName(dir_.path()) + u"/");
    EXPECT_EQ(target.openUpdates, 0);
    EXPECT_EQ(target.lines, ListedWhere([](const MailRow&) { return true; }));

    // The file list as a user may leave it: the collected paths and lines that name
    // no mail file.
    RecordingHost host;
    host.lines = target.lines;
    for (const std::string& odd : kOddEntries) host.lines.push_back(WidenName(dir_ / odd));
    for (const std::u16string& junk :
         {WidenName(dir_.path()), std::u16string(), std::u16string(u"kein Pfad"),
          WidenName(dir_ / "missing.eml"), std::u16string(u"/dev/zero")}) {
        host.lines.push_back(junk);
    }

    // Check pass: lists every differing file and changes nothing, not even an access time.
    PassCounters counters;
    host.Show(RunPass(PassKind::Check, host, counters, WidenName(dir_.path()), GetParam()));
    const std::vector<std::u16string> differing = ListedWhere(IsDiffering);
    EXPECT_EQ(host.results, differing);
    EXPECT_EQ(counters.DifferingCount, static_cast<std::int32_t>(differing.size()));
    EXPECT_EQ(counters.SetCount + counters.SetCountFallback, 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.openResults, 0);
    const auto afterCheck = Snapshot();
    for (const auto& [path, state] : before_) {
        EXPECT_EQ(afterCheck.at(path).content, state.content) << path;
        EXPECT_EQ(afterCheck.at(path).times, state.times) << path;
    }

    // Restore pass: sets exactly the writable differing files to their mail dates.
    host.Show(RunPass(PassKind::Restore, host, counters, WidenName(dir_.path()), GetParam()));
    EXPECT_EQ(counters.DifferingCount, static_cast<std::int32_t>(differing.size()));
    EXPECT_EQ(host.results, ListedWhere([](const MailRow& row) {
                  return IsDiffering(row) && row.kind->strategy == Strategy::Date;
              }));
    EXPECT_EQ(host.openResults, 0);
    int setCount = 0;
    int setByFallback = 0;
    int changedDates = 0;
    const auto afterRestore = Snapshot();
    for (const auto& [path, state] : before_) {
        const EntryState& now = afterRestore.at(path);
        EXPECT_EQ(now.content, state.content) << path;
        if (!state.times) continue;
        ASSERT_TRUE(now.times.has_value()) << path;
        EXPECT_EQ(now.times->accessedSeconds, state.times->accessedSeconds) << path;
        EXPECT_EQ(now.times->accessedNanoseconds, state.times->accessedNanoseconds) << path;
        if (now.times->modifiedSeconds != state.times->modifiedSeconds ||
            now.times->modifiedNanoseconds != state.times->modifiedNanoseconds) {
            ++changedDates;
        }
        const auto row = rows_.find(path);
        const Outcome outcome =
            row == rows_.end() ? Outcome::Unchanged : EffectiveOutcome(row->second);
        if (outcome != Outcome::Set && outcome != Outcome::SetByFallback) {
            EXPECT_EQ(now.times, state.times) << path;
            continue;
        }
        ++(outcome == Outcome::Set ? setCount : setByFallback);
        EXPECT_EQ(now.times->modifiedSeconds, LocalSeconds(row->second.kind->mailDate)) << path;
        EXPECT_EQ(now.times->modifiedNanoseconds, 0) << path;
    }
    EXPECT_EQ(counters.SetCount, setCount);
    EXPECT_EQ(counters.SetCountFallback, setByFallback);
    EXPECT_EQ(changedDates, counters.SetCount + counters.SetCountFallback);

    // A second restore finds only the read-only files still differing and sets nothing.
    host.Show(RunPass(PassKind::Restore, host, counters, WidenName(dir_.path()), GetParam()));
    EXPECT_EQ(counters.DifferingCount,
              static_cast<std::int32_t>(ListedWhere([](const MailRow& row) {
                                            return row.outcome == Outcome::DiffersReadOnly;
                                        }).size()));
    EXPECT_EQ(counters.SetCount + counters.SetCountFallback, 0);
    const auto afterSecond = Snapshot();
    for (const auto& [path, state] : afterRestore) {
        EXPECT_EQ(afterSecond.at(path).content, state.content) << path;
        EXPECT_EQ(afterSecond.at(path).times, state.times) << path;
    }
}

std::string ReadersName(const ::testing::TestParamInfo<int>& readers) {
    return std::to_string(readers.param) + "_readers";
}

INSTANTIATE_TEST_SUITE_P(Readers, HostileFolderTest, ::testing::Values(1, 16), ReadersName);

}  // namespace
}  // namespace solvane
