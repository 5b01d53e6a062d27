/*
 * Turns what a pass or an undo found into CSV rows and writes them so that the report's name
 * changes hands only at the very end. The name functions and LocalIsoTime produce single fields,
 * and ReportRow and UndoReportRow join them into lines. In the writer, Open or OpenUndo comes
 * first, then the Add calls, then Finish; rows gather in `pending_` and go to a temporary file in
 * pieces. `failed_` remembers a failure anywhere along the way, so Add reports nothing and Finish
 * gives the verdict for the whole report.
 */
#include "passes/Report.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "base/Text.h"
#include "base/Utf8.h"
#include "engine/DateTimeValue.h"
#include "os/File.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/Time.h"

namespace solvane {
namespace {

// A threshold, not a limit: a piece goes out once the pending text has reached 64 KiB, so it can
// be longer by part of a row.
constexpr std::size_t kWriteBytes = std::size_t{1} << 16;

// Holds for 0 to 99 only: 7 gives "07", while 100 would give a character that is no digit.
void AppendTwo(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// The path as UTF-8; what isn't a character (a byte kept from a name that isn't UTF-8, a
// lone surrogate) becomes U+FFFD, so the file stays UTF-8.
std::string Utf8Of(std::u16string_view path) {
    std::string out;
    AppendUtf8Of(out, path, LoneSurrogate::Replaced);
    return out;
}

// RFC 4180: a field with the separator, a quote or a line break stands in quotes, its
// quotes doubled.
void AppendField(std::string& out, std::string_view field, char separator) {
    // The array has no terminating zero, so its length must be passed along. With ';' as
    // separator, a,b stays bare, while a"b;c becomes "a""b;c".
    const char special[] = {separator, '"', '\r', '\n'};
    if (field.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A header row, written with commas, in `format`.
std::string HeaderIn(std::string_view header, ReportFormat format) {
    // Replacing every comma is enough because the header constants hold no quoted field; a column
    // name containing a comma would be split by this.
    std::string out = format.byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const char c : header) out += c == ',' ? format.separator : c;
    return out;
}

// A journal's time as a local time, as the file dates of a pass's report are.
std::string LocalIsoTimeOf(os::UtcTime time) {
    return LocalIsoTime(LocalValueOfUtc(time.seconds, os::CurrentUtcOffsetSeconds()));
}

}  // namespace

std::string_view StrategyName(Strategy strategy) {
    switch (strategy) {
        case Strategy::Received:
            return "received";
        case Strategy::ReceivedFallback:
            return "received-fallback";
        case Strategy::Date:
            return "date";
        case Strategy::RfcDate:
            return "rfc-date";
        case Strategy::RfcReceived:
            return "rfc-received";
    }
    // Reached only by a value outside the cases above. The rows append these words without
    // AppendField, so a new word must hold no separator, quote or line break.
    return "unknown";
}

std::string_view VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::NoDate:
            return "no-date";
        case Verdict::Within:
            return "within";
        case Verdict::Differs:
            return "differs";
        case Verdict::Set:
            return "set";
        case Verdict::NotSet:
            return "not-set";
    }
    return "unknown";
}

std::string_view ReasonName(os::SetResult reason) {
    switch (reason) {
        case os::SetResult::Set:
            return "";
        case os::SetResult::NoPermission:
            return "no-permission";
        case os::SetResult::ReadOnly:
            return "read-only";
        case os::SetResult::Outside:
            return "outside";
        case os::SetResult::TimeNotKept:
            return "time-not-kept";
        case os::SetResult::TimeChangedPutBack:
            return "changed-put-back";
        case os::SetResult::TimeChanged:
            return "changed";
        case os::SetResult::Vanished:
            return "vanished";
        case os::SetResult::NoPackedForm:
            return "no-packed-form";
        case os::SetResult::Failed:
            return "failed";
    }
    // An unforeseen value still reads as a failure; an empty word would look like Set.
    return "failed";
}

std::string_view NoDateReasonName(NoDateReason reason) {
    switch (reason) {
        case NoDateReason::None:
            return "";
        case NoDateReason::NoDateText:
            return "no-date-text";
        case NoDateReason::Refused:
            return "refused";
        case NoDateReason::Unreadable:
            return "unreadable";
    }
    return "";
}

// The seconds are converted with no offset applied, so the clock time that comes out is UTC, and
// the 'Z' says so.
std::string UtcIsoTime(std::int64_t utcSeconds) {
    std::string text = LocalIsoTime(ValueOfLocalSeconds(utcSeconds));
    text += 'Z';
    return text;
}

// Splits the value into a whole day and seconds within it, then brings the seconds into 0 to
// 86,399 before the calendar date is worked out. Rounding comes before the split into hours,
// minutes and seconds, so no field can show 60.
std::string LocalIsoTime(DateTimeValue value) {
    // Before 1899-12-30 the fraction counts away from zero.
    const double whole = std::trunc(value);
    auto day = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * 86'400.0));
    // Turns a distance back from midnight into a time of the day before. For -1.25, `day` is -1
    // and `seconds` 21,600; they become -2 and 64,800, which is 18:00:00.
    if (value < 0 && seconds > 0) {
        --day;
        seconds = 86'400 - seconds;
    }
    // A fraction within half a second of midnight rounds to 86,400, which is 00:00:00 of the next
    // day.
    if (seconds >= 86'400) {
        ++day;
        seconds -= 86'400;
    }
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    CivilFromDays(day, year, month, dayOfMonth);
    std::string text = std::to_string(year);
    // Pads to four digits, so 987 becomes "0987"; negative years and those above 9999 are written
    // as they are.
    if (year >= 0 && year < 1000) text.insert(0, 4 - text.size(), '0');
    text += '-';
    AppendTwo(text, month);
    text += '-';
    AppendTwo(text, dayOfMonth);
    text += 'T';
    AppendTwo(text, static_cast<int>(seconds / 3600));
    text += ':';
    AppendTwo(text, static_cast<int>(seconds / 60 % 60));
    text += ':';
    AppendTwo(text, static_cast<int>(seconds % 60));
    return text;
}

std::string ReportHeader(ReportFormat format) {
    return HeaderIn(kReportHeader, format);
}

std::string UndoReportHeader(ReportFormat format) {
    return HeaderIn(kUndoReportHeader, format);
}

std::string_view UndoOutcomeName(UndoOutcome outcome) {
    switch (outcome) {
        case UndoOutcome::PutBack:
            return "put-back";
        case UndoOutcome::AlreadyBack:
            return "already-back";
        case UndoOutcome::Changed:
            return "changed";
        case UndoOutcome::Missing:
            return "missing";
        case UndoOutcome::NotSet:
            return "not-set";
    }
    return "not-set";
}

// The path is widened first so that it passes through the same replacement as in ReportRow. The
// order of fields must match kUndoReportHeader.
std::string UndoReportRow(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason,
                          ReportFormat format) {
    const char separator = format.separator;
    std::string row;
    AppendField(row, Utf8Of(WidenName(entry.path)), separator);
    row += separator;
    row += LocalIsoTimeOf(entry.set);
    row += separator;
    row += LocalIsoTimeOf(entry.before);
    row += separator;
    row += UndoOutcomeName(outcome);
    row += separator;
    if (outcome == UndoOutcome::NotSet) row += ReasonName(reason);
    return row + "\r\n";
}

// Appends all six separators whatever is missing, so the columns stay in line with kReportHeader.
// The file date is used only when `found` is set. Only the path and the no-date reason are quoted
// where needed; the other fields rely on the separator being none of the characters in dates,
// numbers and names.
std::string ReportRow(std::u16string_view path, const MailFileReport& report, Verdict verdict,
                      os::SetResult reason, bool noDateReasons, ReportFormat format) {
    const char separator = format.separator;
    std::string row;
    AppendField(row, Utf8Of(path), separator);
    row += separator;
    if (report.sendDate) row += StrategyName(report.sendDate->strategy);
    row += separator;
    if (report.mailDate) row += LocalIsoTime(*report.mailDate);
    row += separator;
    if (report.found) row += LocalIsoTime(report.fileDate);
    row += separator;
    if (report.days) row += std::to_string(*report.days);
    row += separator;
    row += VerdictName(verdict);
    row += separator;
    if (verdict == Verdict::NotSet) row += ReasonName(reason);
    if (verdict == Verdict::NoDate && noDateReasons) {
        std::string why(NoDateReasonName(report.reason));
        // The refused text comes from the mail and may hold commas or quotes, as in "refused: Tue,
        // 32 Mar", hence AppendField below.
        if (report.reason == NoDateReason::Refused && report.sendDate) {
            why += ": ";
            why += Utf8Of(report.sendDate->text);
        }
        AppendField(row, why, separator);
    }
    return row + "\r\n";
}

ReportWriter::~ReportWriter() {
    Discard();
}

bool ReportWriter::Open(const std::string& path, bool noDateReasons, ReportFormat format) {
    noDateReasons_ = noDateReasons;
    format_ = format;
    return Start(path, ReportHeader(format));
}

bool ReportWriter::OpenUndo(const std::string& path, ReportFormat format) {
    noDateReasons_ = false;
    format_ = format;
    return Start(path, UndoReportHeader(format));
}

bool ReportWriter::Start(const std::string& path, std::string header) {
    Discard();
    target_ = path;
    // The header waits here with the first rows, so a disk that refuses it shows up in a later
    // WriteOut, not in the result of Open.
    pending_ = std::move(header);
    // Set until a file is open: after a false return, rows added anyway are dropped and Finish
    // returns false.
    failed_ = true;
    if (!os::MayReplace(path)) return false;
    // A name of its own in the report's folder, so that the rename stays in that folder and
    // its file system; made exclusively, so that nothing anybody put there is written into.
    const std::size_t separator = path.find_last_of(os::kPathSeparator == '/' ? "/" : "/\\");
    // Keeps the separator, so "out/a.csv" gives "out/"; a bare name gives an empty folder, and the
    // candidate is then relative to the current directory as well.
    const std::string folder = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    // The clock is mixed in because std::random_device may be deterministic on some
    // implementations. A clash costs only another try.
    std::mt19937_64 names(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int tries = 0; tries < 100; ++tries) {
        // Sixteen hex digits and the terminating zero.
        char suffix[17];
        (void)std::snprintf(suffix, sizeof suffix, "%016llx",
                            static_cast<unsigned long long>(names()));
        const std::string candidate = folder + ".solvane-report-" + suffix + ".tmp";
        if (file_.Open(candidate, os::OutputFile::Mode::New)) {
            written_ = candidate;
            failed_ = false;
            return true;
        }
        if (!os::Exists(candidate)) return false;  // no name taken: the folder refuses
    }
    return false;
}

// Closes before removing, as Windows may refuse to delete an open file. An empty `written_` means
// there is nothing to remove, so repeated calls, and the destructor after a successful Finish, do
// no harm.
void ReportWriter::Discard() noexcept {
    file_.Close();
    if (!written_.empty()) (void)os::RemoveFile(written_);
    written_.clear();
}

void ReportWriter::Add(std::u16string_view path, const MailFileReport& report, Verdict verdict,
                       os::SetResult reason) {
    pending_ += ReportRow(path, report, verdict, reason, noDateReasons_, format_);
    Added();
}

// Nothing checks which opener was used: after Open, this would put five-field rows under a
// seven-column header.
void ReportWriter::Add(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) {
    pending_ += UndoReportRow(entry, outcome, reason, format_);
    Added();
}

void ReportWriter::Added() {
    if (pending_.size() >= kWriteBytes) WriteOut();
}

// After one failed write nothing more is written, as the file would have a gap. The text is
// cleared even then, so a long pass doesn't pile up rows in memory.
void ReportWriter::WriteOut() {
    if (!failed_ && !file_.Write(pending_)) failed_ = true;
    pending_.clear();
}

bool ReportWriter::Finish() {
    WriteOut();
    // Synced before the rename, so that the name doesn't come to stand for content that has yet to
    // reach the disk.
    if (failed_ || !file_.Sync()) {
        Discard();
        return false;
    }
    file_.Close();
    if (!os::RenameOver(written_, target_)) {
        Discard();
        return false;
    }
    // The temporary name is gone after the rename; forgetting it keeps Discard from removing
    // anything under it later.
    written_.clear();
    os::SyncFolderEntry(target_);
    return true;
}

}  // namespace solvane
