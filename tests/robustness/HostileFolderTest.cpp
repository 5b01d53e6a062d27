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

#include "engine/SendDate.h"
#include "engine/Text.h"
#include "files/MailFileCollection.h"
#include "passes/Passes.h"
#include "tests/robustness/FileFingerprint.h"
#include "tests/support/TempDir.h"

namespace solvane {
namespace {

using testing::ContentFingerprint;
using testing::EntryTimes;
using testing::LocalSeconds;
using testing::TempDir;

// A mail start and the local date the restore pass gives a file that holds it.
struct MailKind {
    std::string content;
    CivilDateTime mailDate;
    Strategy strategy;
};

const MailKind kDateMail{
    "From: a@example.org\r\nDate: Tue, 15 Mar 2005 10:20:30 +0100\r\nSubject: Test\r\n\r\n"
    "Text\r\n",
    {2005, 3, 15, 10, 20, 30, 0},
    Strategy::Date};
const MailKind kReceivedMail{
    "Received: from mx.example.org\r\n\tby in.example.net with ESMTP\r\n"
    "\tfor <b@example.net>; Wed, 7 Dec 2011 08:14:52 +0100 (CET)\r\n\r\nText\r\n",
    {2011, 12, 7, 8, 14, 52, 0},
    Strategy::Received};
const MailKind kFallbackMail{
    "Received: from mx by in.example.net for <b@example.net>; Thu, 3 Jun 2010 14:02:12 "
    "+0200\r\n\r\nText\r\n",
    {2010, 6, 3, 14, 2, 12, 0},
    Strategy::ReceivedFallback};

// What the passes do to a file when it is in the file list. A file the collection doesn't
// list must stay as it is, whatever its row says.
enum class Outcome {
    Unchanged,        // no date, a date that doesn't parse, or no difference
    Set,              // differs; set from a Received or Date text
    SetByFallback,    // differs; set from a Received fallback text
    DiffersReadOnly,  // differs, but setting fails
};

struct MailRow {
    std::string path;  // relative to the archive, as bytes
    const MailKind* kind = nullptr;
    double fileDateOffsetDays = 0;  // file date = mail date + this, for rows with a kind
    Outcome outcome = Outcome::Unchanged;
    mode_t mode = 0644;
    std::string content;   // for rows without a kind
    off_t sparseSize = 0;  // grown to this size with a hole, when not 0
};

constexpr mode_t kReadOnly = 0444;
constexpr off_t kTwoGiB = off_t{2} * 1024 * 1024 * 1024;
constexpr std::time_t kOldAccessTime = 978'307'200;  // 2001-01-01: any read would renew it

std::string BinaryBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1'103'515'245U + 12'345U;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A good mail whose file date lies `offsetDays` after its mail date.
MailRow Mail(std::string path, const MailKind& kind, double offsetDays, Outcome outcome,
             mode_t mode = 0644) {
    MailRow row;
    row.path = std::move(path);
    row.kind = &kind;
    row.fileDateOffsetDays = offsetDays;
    row.outcome = outcome;
    row.mode = mode;
    return row;
}

// A file the passes find no usable date in.
MailRow Junk(std::string path, std::string content, off_t sparseSize = 0) {
    MailRow row;
    row.path = std::move(path);
    row.content = std::move(content);
    row.sparseSize = sparseSize;
    return row;
}

std::vector<MailRow> ArchiveRows() {
    const Outcome set = Outcome::Set;
    const Outcome fallback = Outcome::SetByFallback;
    const Outcome readOnly = Outcome::DiffersReadOnly;
    const Outcome unchanged = Outcome::Unchanged;
    MailRow sparse = Mail("big-sparse.eml", kDateMail, 10, set);
    sparse.sparseSize = kTwoGiB;
    return {
        Mail(" leading blank.eml", kDateMail, 10, set),
        Mail(".eml", kReceivedMail, 10, set),
        Mail(".hidden.eml", kDateMail, 10, set),
        Mail("M\xC3\xA4rz.eml", kReceivedMail, 10, set),
        Mail("UPPER.EML", kFallbackMail, 10, fallback),
        Junk("bad-date.eml", "Date: Tue, 45 Foo 2005 99:99 +0100\r\n\r\n"),
        Mail("bad-\xE4\xFF.eml", kDateMail, 10, set),  // Latin-1, invalid UTF-8
        sparse,
        Junk("binary.eml", BinaryBytes(20'000)),
        Junk("empty.eml", ""),
        Mail("fallback.eml", kFallbackMail, 10, fallback),
        Mail("good-date.eml", kDateMail, 10, set),
        Mail("good-received.eml", kReceivedMail, 10, set),
        Mail("older-file.eml", kDateMail, -3, unchanged),
        Junk("one.eml", "D"),
        Mail("readonly-date.eml", kDateMail, 10, readOnly, kReadOnly),
        Mail("readonly-received.eml", kReceivedMail, 10, readOnly, kReadOnly),
        Mail("same-date.eml", kReceivedMail, 0, unchanged),
        Mail("star*.eml", kReceivedMail, 10, set),
        Junk("truncated.eml", kReceivedMail.content.substr(0, 30)),
        Mail("what?.eml", kDateMail, 10, set),
        Mail("with blanks .eml", kFallbackMail, 10, fallback),
        Junk("zeros.eml", std::string(9000, '\0')),
        // Good mails under names the collection passes over.
        Mail("mail.eml.txt", kDateMail, 10, set),
        Mail("noext", kDateMail, 10, set),
        Mail("trailing-blank.eml ", kDateMail, 10, set),
        Mail("line\nbreak.eml", kDateMail, 10, set),
        Mail("carriage\rreturn.eml", kReceivedMail, 10, set),
        Mail("ls\xE2\x80\xA8.eml", kDateMail, 10, set),
        Mail("ps\xE2\x80\xA9.eml", kDateMail, 10, set),
        // Below the top folder. loopB/b.eml is written and reached through loopA's link.
        Mail("locked/inside.eml", kDateMail, 10, set),
        Mail("loopA/a.eml", kReceivedMail, 10, set),
        Mail("loopA/toB/b.eml", kDateMail, 10, set),
        Mail("sub/z-first.eml", kDateMail, 1, set),
        Mail("sub/a/inner.eml", kDateMail, 0.5, unchanged),  // half a day rounds to 0 days
        Mail("x.eml/inner.eml", kReceivedMail, 10, set),
    };
}

// Entries that are no mail files at all; each must come through untouched.
const std::vector<std::string> kOddEntries = {
    "fifo.eml",  "socket.eml", "dangling.eml", "link-fifo.eml", "loopA/toB",
    "loopB/toA", "sub/up",     "x.eml",        "locked",
};

void SetTimes(const std::string& path, std::time_t modified) {
    const struct timespec times[2] = {{kOldAccessTime, 0}, {modified, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("cannot set the times of " + path);
    }
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    Check(fd >= 0, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    Check(path.size() < sizeof address.sun_path, "socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    Check(bound == 0, "bind " + path);
}

void WriteRow(const TempDir& dir, const MailRow& row) {
    const std::string path =
        dir.Write(row.path, row.kind != nullptr ? row.kind->content : row.content);
    if (row.sparseSize > 0) Check(::truncate(path.c_str(), row.sparseSize) == 0, "truncate");
    std::time_t modified = LocalSeconds({2020, 1, 1, 12, 0, 0, 0});
    if (row.kind != nullptr) {
        const auto offset = static_cast<std::time_t>(row.fileDateOffsetDays * 86'400);
        modified = LocalSeconds(row.kind->mailDate) + offset;
    }
    SetTimes(path, modified);
    Check(::chmod(path.c_str(), row.mode) == 0, "chmod " + path);
}

// Builds the archive; the folder nobody may read is closed last.
void BuildArchive(const TempDir& dir) {
    for (const char* folder : {"locked", "loopA", "loopB", "sub/a", "x.eml"}) {
        dir.MakeFolder(folder);
    }
    Check(::symlink("../loopB", (dir / "loopA/toB").c_str()) == 0, "symlink toB");
    Check(::symlink("../loopA", (dir / "loopB/toA").c_str()) == 0, "symlink toA");
    Check(::symlink("..", (dir / "sub/up").c_str()) == 0, "symlink up");
    Check(::symlink("nowhere.eml", (dir / "dangling.eml").c_str()) == 0, "symlink dangling");
    Check(::mkfifo((dir / "fifo.eml").c_str(), 0644) == 0, "mkfifo");
    Check(::symlink("fifo.eml", (dir / "link-fifo.eml").c_str()) == 0, "symlink fifo");
    MakeSocket(dir / "socket.eml");
    for (const MailRow& row : ArchiveRows()) WriteRow(dir, row);
    Check(::chmod((dir / "locked").c_str(), 0) == 0, "chmod locked");
}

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
    void ResetResultCaret() override {}
    void SetTotalLabel(std::u16string_view) override {}
    void SetResultLabel(std::u16string_view) override {}
    void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }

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
    const auto label = CollectMailFiles(WidenName(dir_.path()), u"*.eml", target, true, true);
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
    RunPass(PassKind::Check, host, counters, GetParam());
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
    RunPass(PassKind::Restore, host, counters, GetParam());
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
    RunPass(PassKind::Restore, host, counters, GetParam());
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
