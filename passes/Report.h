// The report of a pass: a CSV file (RFC 4180, UTF-8, comma-separated, lines ending in CRLF)
// with one row for every line of the file list the pass evaluated, in list order:
//
//   path,strategy,mail_date,file_date,days,verdict,reason
//
// strategy: received, received-fallback, date, or empty when the mail has no date. mail_date
// and file_date: local times as ISO 8601 ("2005-03-15T10:20:30"), empty when unknown (no
// date that parses; no file). days: the day difference the pass compared. verdict: no-date
// (no date found, or its text doesn't parse: then strategy is filled and mail_date empty),
// within (the difference is not above the threshold), differs (check pass), set or not-set
// (restore pass). reason: for not-set, why the date stayed (see ReasonName); for no-date, in a
// report of the RFC 5322 date rules, why the mail has no date (see NoDateReasonName), a
// refused text behind "refused: ". strategy then also names rfc-date and rfc-received. A path
// that isn't UTF-8 gets U+FFFD for each byte or lone surrogate that isn't.
//
// The report of an undo has one row for every entry of the journal it took, in the journal's
// order, as far as the undo came:
//
//   path,date_set,date_before,outcome,reason
//
// date_set: the time the restore set; date_before: the time the undo puts back; both local
// times as above. outcome: put-back (set back now), already-back (had it already), changed
// (its time changed since: left alone), missing (no file under the name any more), not-set
// (setting it back failed). reason: for not-set, why (see ReasonName).
#pragma once

#include <string>
#include <string_view>

#include "os/File.h"
#include "os/OutputFile.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "passes/Undo.h"

namespace solvane {

inline constexpr std::string_view kReportHeader =
    "path,strategy,mail_date,file_date,days,verdict,reason\r\n";
inline constexpr std::string_view kUndoReportHeader =
    "path,date_set,date_before,outcome,reason\r\n";

// How a report is written: the character between fields, and whether a UTF-8 byte-order
// mark leads the file. The command line writes RFC 4180 (commas, no mark); the window writes
// what a spreadsheet of the desktop's locale opens by a double click: that locale's list
// separator (";" where numbers take a decimal comma), after the mark that says UTF-8. A
// field that holds the separator, a quote or a line break stands in quotes either way.
struct ReportFormat {
    char separator = ',';
    bool byteOrderMark = false;
};
inline constexpr ReportFormat kRfc4180Report{};

// The byte-order mark, if the format has one, and the header row in the format.
[[nodiscard]] std::string ReportHeader(ReportFormat format = kRfc4180Report);
[[nodiscard]] std::string UndoReportHeader(ReportFormat format = kRfc4180Report);

[[nodiscard]] std::string_view StrategyName(Strategy strategy);
[[nodiscard]] std::string_view VerdictName(Verdict verdict);
// no-permission, read-only, outside, time-not-kept, changed-put-back, changed, vanished,
// no-packed-form, failed; empty for Set.
[[nodiscard]] std::string_view ReasonName(os::SetResult reason);

// no-date-text, refused, unreadable; empty for None.
[[nodiscard]] std::string_view NoDateReasonName(NoDateReason reason);

// put-back, already-back, changed, missing, not-set.
[[nodiscard]] std::string_view UndoOutcomeName(UndoOutcome outcome);

// A local date and time as "YYYY-MM-DDTHH:MM:SS", to the nearest second.
[[nodiscard]] std::string LocalIsoTime(DateTimeValue value);
// A moment as "YYYY-MM-DDTHH:MM:SSZ".
[[nodiscard]] std::string UtcIsoTime(std::int64_t utcSeconds);

// One row of the report in `format`, with its CRLF; with `noDateReasons`, a mail without a
// date gets its reason.
[[nodiscard]] std::string ReportRow(std::u16string_view path, const MailFileReport& report,
                                    Verdict verdict, os::SetResult reason,
                                    bool noDateReasons = false,
                                    ReportFormat format = kRfc4180Report);
// One row of an undo's report in `format`, with its CRLF: what the undo did with `entry`.
[[nodiscard]] std::string UndoReportRow(const JournalEntry& entry, UndoOutcome outcome,
                                        os::SetResult reason, ReportFormat format = kRfc4180Report);

// Writes a report file as a pass goes: the rows are collected and written in pieces to a new
// file of its own beside the report's name, which takes the name's place once the report is
// complete (see os::RenameOver). Until then whatever stands under the name stays as it was; a
// link there is replaced, never followed, and a mail with a second name there keeps its
// content.
class ReportWriter {
  public:
    ReportWriter() = default;
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;
    // A report that was not finished is removed: the name keeps what it had.
    ~ReportWriter();

    // Creates the new file in the folder of `path` (for its owner alone, under a name nobody
    // else has) and writes the header; false when it can't, or when `path` names a folder,
    // FIFO, device or socket (os::MayReplace). With `noDateReasons`, every mail without a
    // date gets its reason; the rows are written in `format`.
    [[nodiscard]] bool Open(const std::string& path, bool noDateReasons = false,
                            ReportFormat format = kRfc4180Report);
    // As Open, for the report of an undo.
    [[nodiscard]] bool OpenUndo(const std::string& path, ReportFormat format = kRfc4180Report);
    void Add(std::u16string_view path, const MailFileReport& report, Verdict verdict,
             os::SetResult reason);
    // A row of an undo's report (after OpenUndo).
    void Add(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason);
    // Writes what is left, puts the file on the disk and in the place of the report's name;
    // false when any of that failed, and then the name keeps what it had.
    [[nodiscard]] bool Finish();

  private:
    bool Start(const std::string& path, std::string header);
    void Added();
    void WriteOut();
    void Discard() noexcept;
    os::OutputFile file_;
    std::string target_;
    std::string written_;  // the new file's path while it exists
    std::string pending_;
    bool failed_ = false;
    bool noDateReasons_ = false;
    ReportFormat format_ = kRfc4180Report;
};

}  // namespace solvane
