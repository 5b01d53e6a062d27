// The check pass and the restore pass over the file list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Paths.h"
#include "engine/DateTimeValue.h"
#include "engine/MailDate.h"
#include "engine/SendDate.h"
#include "os/File.h"
#include "passes/Tallies.h"

namespace solvane {

// Program-wide counters; they keep their values between passes.
struct PassCounters {
    std::int32_t TotalCount = 0;        // paths the last folder choice collected
    std::int32_t DifferingCount = 0;    // files whose day difference exceeded the threshold
    std::int32_t SetCount = 0;          // set from a Received or Date strategy text
    std::int32_t SetCountFallback = 0;  // set from a Received fallback text
    std::int32_t UndatedCount = 0;      // files the pass found no date for
    // Of those, with the classic rules and a second look: files the RFC 5322 rules would date.
    std::int32_t RfcDatableCount = 0;
};

enum class PassKind { Check, Restore };

// What a pass made of one file: no date (none found, or its text doesn't parse), a
// difference within the threshold, one above it (a check pass), or, in a restore pass, a
// differing file whose date was set or not set.
enum class Verdict { NoDate, Within, Differs, Set, NotSet };

class JournalWriter;

// Everything the engine finds out about one mail file, in the order it finds it out.
struct MailFileReport {
    DateTimeValue fileDate = 0;             // 0 when no file is found
    std::optional<SendDateText> sendDate;   // nullopt: no date, the file is skipped
    std::optional<DateTimeValue> mailDate;  // nullopt: the date text doesn't parse
    std::optional<std::int32_t> days;       // file date - mail date, when both are known
    bool found = false;                     // the path leads to a regular file
    // The mail's moment in UTC, when it has a date: what the RFC 5322 rules read, or the
    // classic local date taken back with the offset from UTC in force now.
    std::optional<std::int64_t> mailUtc;
    NoDateReason reason = NoDateReason::None;  // why it has no date
    bool rfcWouldDate = false;                 // see MailDateFinding
};

// What a pass needs of its owner while it runs: the window, or the command-line program.
// What the pass found in all comes back from RunPass (PassOutcome), for the owner to show.
class PassHost {
  public:
    virtual ~PassHost() = default;
    // The file list as it stands, hand edits included: how many lines it has, and each of
    // them in order. A pass asks for the count once, then walks the lines once; the list
    // doesn't change while it does. A line is only valid during its call of `use`, so a
    // host need not copy its list to hand it over.
    virtual std::size_t FileLineCount() = 0;
    virtual void ForEachFileLine(const std::function<void(std::u16string_view line)>& use) = 0;
    // The same walk, each line as shown and in its narrow form, by which the pass opens the
    // file. By default every line of ForEachFileLine, narrowed; a host that keeps its list
    // narrow gives both and spares the pass that work per file.
    virtual void ForEachFilePath(const std::function<void(PathPair path)>& use);
    // Whether every line is a path just as the folder's listing gave it (no hand edits): the
    // pass then opens a file without a look-up of its own (os::PathFrom::Listing). No by
    // default.
    [[nodiscard]] virtual bool LinesFromListing() const { return false; }
    // The day threshold; read anew for every file.
    virtual std::int32_t Threshold() = 0;
    // The result list. Adds happen between BeginResults and EndResults, which a pass calls
    // on every way out, so the owner may collect the lines and show them once.
    virtual void ClearResults() = 0;
    virtual void BeginResults() = 0;
    virtual void AddResult(std::u16string_view path) = 0;
    virtual void EndResults() = 0;
    // A restore pass could not set the date of a differing file, for `reason` (anything but
    // os::SetResult::Set); called right after the file's result line, if any. The file is
    // neither counted as set nor changed. Does nothing by default.
    virtual void NotSet(std::u16string_view path, os::SetResult reason) {
        (void)path, (void)reason;
    }
    // Called for every file the pass evaluates, in list order, once it is done with it (after
    // its result line and NotSet): what the engine found, the verdict, and for NotSet the
    // reason. Does nothing by default.
    virtual void Evaluated(std::u16string_view path, const MailFileReport& report, Verdict verdict,
                           os::SetResult reason) {
        (void)path, (void)report, (void)verdict, (void)reason;
    }
    // Called after each file; lets a host show progress. Does nothing by default.
    virtual void Progress(std::size_t done, std::size_t total) { (void)done, (void)total; }
    // Asked before the first file and after each file but the last (right after Progress):
    // true stops the pass there. No later file is decided, listed or set, and files that
    // readers have read ahead are closed unused. Never true by default.
    virtual bool StopRequested() { return false; }
    // False for a host whose StopRequested is never true (the command line's): a restore
    // without a journal then sets its files with setters too, which a stop right after the
    // current file would leave setting the files after it.
    [[nodiscard]] virtual bool MayStop() const { return true; }
};

// How a pass ended.
enum class PassEnd {
    Done,           // every line evaluated
    Stopped,        // the host asked it to stop after `done` files
    NoFiles,        // the file list was empty: nothing was evaluated
    JournalFailed,  // the journal took no more entries: the pass stopped before setting
                    // any file it could not record, as after a stop
    OutOfHandles,   // a file could not be opened for want of descriptors, after waits
                    // (os::kMostWaitsForHandles): the pass stopped there, as after a stop
};

// What a pass did, for its owner to show once it has returned, in the words of
// texts/Outcome.h: the window puts the result list's caret at its start and writes its two
// labels, or shows the message of an empty list; the command line prints the same.
struct PassOutcome {
    PassKind pass = PassKind::Check;
    PassEnd end = PassEnd::Done;
    PassCounters counters;  // as the pass left them
    std::size_t done = 0;   // the files of the list it evaluated, in list order
    std::size_t total = 0;  // the lines of the list; after a stop, those past `done` were left
    UndatedTally undated;   // the mails it left without a date, by reason
    NotSetTally notSet;     // the differing files whose date stayed, by reason
    // Whether it ended before its last file: stopped, or for want of its journal or of
    // descriptors.
    [[nodiscard]] bool Stopped() const {
        return end == PassEnd::Stopped || end == PassEnd::JournalFailed ||
               end == PassEnd::OutOfHandles;
    }
};

// The fewest descriptors a pass needs spare at its start: the report and the journal, the
// chosen folder, the folder and the file being read, the look-up of a file being set (up to
// three at once), and what a journal's commit opens beside them (its folder). With fewer a
// pass would soon find none left to go on with.
inline constexpr std::size_t kFewestSpareHandles = 10;

// A process that may open too few files for a pass: its limit, and the least one at which a
// pass runs, given the files it holds open now.
struct HandleShortage {
    std::size_t limit = 0;
    std::size_t least = 0;
};

// nullopt when the process may open enough files for a pass (kFewestSpareHandles more than
// it holds open now), or has no such limit; a front end asks before anything changes.
[[nodiscard]] std::optional<HandleShortage> TooFewHandles();

[[nodiscard]] MailFileReport DescribeMailFile(std::u16string_view path,
                                              DateRules rules = DateRules::Classic);

// How many threads may read the mail files ahead of a pass unless told otherwise. Reading is
// waiting for the disk far more than work for a processor, so even a machine with two cores
// gains from many reads in flight: most on a cold disk or a network share, where each
// request waits for a round trip and the time falls with the requests in flight up to a few
// hundred. They are started only as reads wait for the storage: files in the page cache
// are read by one reader and the pass.
inline constexpr int kDefaultReaders = 256;

// Runs one pass over the host's file list, hands the host its result lines and returns what it
// did; `counters` carry it too (their TotalCount is the owner's and stays). The
// restore pass sets dates only on files inside `folder`, the folder the list was collected
// from (see os::ChosenFolder): a file the list reaches through a link leading out of it, or
// a line that names a file elsewhere, is checked and listed as usual but never set. With
// `readers` above 1, that many threads read the files ahead of the pass (fewer when the
// process may not open that many files); the pass still takes them in list order on the
// calling thread, and everything it reports, counts and sets is what it would be with 1,
// when the calling thread reads each file itself. A file that can't be opened because the
// process has no descriptor left is opened again once others are closed, never passed
// over. An exception from the host leaves the pass with no reader left running, and so does
// a stop: RunPass returns only when every reader has ended.
//
// With a `journal`, the restore pass writes an entry for every file it is about to set and
// commits the entries of a batch of files to the disk before it sets any file of that batch,
// so every file a pass changed is in the journal whenever it ends (a crash, a kill). The host
// hears of each file of a batch only after the commit, in list order and with the same calls
// as without a journal; only the threshold is read as each file is evaluated, ahead of them.
//
// `rules` find the mails' dates. A mail dated by the RFC 5322 rules (RfcDate, RfcReceived)
// is listed and counted as one of the Date strategy (RfcDate) or the Received strategy
// (RfcReceived). With the classic rules and `look` AtUndated, the mails they leave without a
// date get a second look, and RfcDatableCount says how many the RFC 5322 rules would date.
PassOutcome RunPass(PassKind pass, PassHost& host, PassCounters& counters,
                    std::u16string_view folder, int readers = kDefaultReaders,
                    JournalWriter* journal = nullptr, DateRules rules = DateRules::Classic,
                    SecondLook look = SecondLook::AtUndated);

}  // namespace solvane
