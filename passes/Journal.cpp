/*
 * Turns the record of a date-setting pass into lines of checked text and back, and keeps the
 * folder those journals pile up in. Writing goes from a started writer, which puts down the head,
 * through batches that are written and synced, to a closing line; the first synced batch also
 * triggers the clearing of old journals. Reading splits the text into lines, tests each one's
 * check, and fills one Journal record by record, counting lines it can't use instead of giving up.
 * Searches of the folder rely on file names sorting by start time, and on the name's ending
 * telling restore from undo.
 */
#include "passes/Journal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <utility>

#include "base/Utf8.h"
#include "engine/DateTimeValue.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "os/Time.h"

namespace solvane {
namespace {

constexpr std::string_view kVersionLine = "solvane-journal 2";
constexpr std::string_view kUncheckedVersionLine = "solvane-journal 1";
constexpr std::string_view kLegend =
    "# each entry: time before, time set, path (UTC; %XX in a path is the byte XX); each "
    "record ends in the CRC-32 of what stands before its last blank";
// CheckedRecord uses this as the shortest tail a line can end in, so it has to match what
// EndRecord puts there: one blank and eight digits.
constexpr std::size_t kCheckLength = 9;  // a blank and eight hex digits
// Enough of a journal's start for its head, with a folder path as long as Windows takes.
constexpr std::size_t kHeadBytes = 1 << 17;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::string_view kRfc5322Rules = "rfc5322";
constexpr std::string_view kRestoreSuffix = "-restore.txt";
constexpr std::string_view kUndoSuffix = "-undo.txt";

// Rounds toward minus infinity, where C++ division rounds toward zero. With a = -1 and b = 86400,
// q is 0 and the remainder -1, so the result is -1: one second before 1970 belongs to day -1, not
// day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Exactly `width` decimal digits of `value` (not negative, below 10^width) at `at`; moves
// `at` behind them.
void PutDigits(char*& at, std::int64_t value, int width) {
    // Filling from the right gives leading zeros without a special case: 7 with width 2 becomes
    // "07". A value too big for the width would silently lose its upper digits.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    at += width;
}

// A run of exactly `width` decimal digits at `text[at]`.
std::optional<int> DigitsAt(std::string_view text, std::size_t at, std::size_t width) {
    // Nine digits is the widest run asked for here, and 999,999,999 still fits an int, so the sum
    // below needs no overflow test.
    if (at + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Reads what follows the '@'. The seconds may be negative and are bounded by from_chars, which
// reports overflow; the part behind the dot must be exactly nine digits. It counts forward from
// the second even when that is negative, as UtcTime holds it.
std::optional<os::UtcTime> ParseSecondsForm(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 != 9) return std::nullopt;
    std::int64_t seconds = 0;
    const char* end = text.data() + dot;
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    const std::optional<int> nanoseconds = DigitsAt(text, dot + 1, 9);
    // The test of ptr against end refuses text such as "12x.000000000", where from_chars would
    // stop early and still report success.
    if (ec != std::errc() || ptr != end || dot == 0 || !nanoseconds) return std::nullopt;
    return os::UtcTime{seconds, *nanoseconds};
}

// CRC-32 as zlib and Ethernet compute it (reflected polynomial 0xEDB88320).
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // One step per bit: shift right, and mix in the polynomial when the bit shifted out was 1.
        // Eight steps give the effect of a whole byte, so Crc32 needs just one lookup per byte.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1u) : c >> 1u;
        table[i] = c;
    }
    return table;
}();

std::uint32_t Crc32(std::string_view bytes) {
    // Starting from all ones and inverting at the end are both part of this CRC-32; dropping
    // either would make the checks of existing journals fail. Empty input gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8u);
    }
    return crc ^ 0xFFFFFFFFu;
}

char HexDigit(unsigned value) {
    // The mask takes the lowest four bits, so callers can pass a whole byte or a shifted check
    // without cutting it down first.
    return "0123456789ABCDEF"[value & 0xFu];
}

// Both cases are taken because UnescapePath accepts either; CheckedRecord refuses the lower-case
// digits itself.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The rest of `line` after `word` and one blank; nullopt when the line is no such record.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view word) {
    // The size is compared first so that line[word.size()] exists. The blank has to follow
    // directly, so a longer word that merely begins with `word` doesn't match.
    if (line.size() <= word.size() || !line.starts_with(word) || line[word.size()] != ' ') {
        return std::nullopt;
    }
    return line.substr(word.size() + 1);
}

std::optional<JournalEntry> ParseEntry(std::string_view value) {
    // The two times hold no blanks and the path comes last, so everything behind the second blank
    // is the path, blanks included. That is why EscapePath can leave blanks as they are.
    const std::size_t first = value.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = value.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<os::UtcTime> before = ParseUtcTime(value.substr(0, first));
    const std::optional<os::UtcTime> set =
        ParseUtcTime(value.substr(first + 1, second - first - 1));
    std::optional<std::string> path = UnescapePath(value.substr(second + 1));
    if (!before || !set || !path || path->empty()) return std::nullopt;
    return JournalEntry{std::move(*path), *before, *set};
}

// The record of a checked line, without its check; nullopt when the check is missing or
// wrong.
std::optional<std::string_view> CheckedRecord(std::string_view line) {
    // A line must be longer than the check alone, so the record in front of it has at least one
    // byte.
    if (line.size() <= kCheckLength || line[line.size() - kCheckLength] != ' ') return std::nullopt;
    std::uint32_t check = 0;
    for (std::size_t i = line.size() - kCheckLength + 1; i < line.size(); ++i) {
        const int digit = HexValue(line[i]);
        // EndRecord writes upper-case digits, so a lower-case one means the line is not as it was
        // written.
        if (digit < 0 || (line[i] >= 'a' && line[i] <= 'f')) return std::nullopt;
        // Shifts the digits read so far up by four bits and puts the new one below: "1A" gives 1,
        // then 16 + 10 = 26.
        check = check << 4u | static_cast<std::uint32_t>(digit);
    }
    const std::string_view record = line.substr(0, line.size() - kCheckLength);
    if (Crc32(record) != check) return std::nullopt;
    return record;
}

// Reads one record of a journal into `journal`; false when it is no record.
// "left TIME PATH": the newest entry of PATH was left with TIME instead of its time set.
bool ReadLeft(std::string_view value, Journal& journal) {
    const std::size_t blank = value.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::optional<os::UtcTime> time = ParseUtcTime(value.substr(0, blank));
    const std::optional<std::string> path = UnescapePath(value.substr(blank + 1));
    if (!time || !path) return false;
    // A path may have several entries, and the line speaks of the latest one above it. The order
    // of lines matters: a "left" line standing before its entry finds nothing and counts as
    // damaged.
    for (std::size_t i = journal.entries.size(); i-- > 0;) {  // the newest first
        if (journal.entries[i].path != *path) continue;
        // Changes the entry as read into memory; the line in the file stays. Whoever uses the
        // entry then sees the time the file was really left with.
        journal.entries[i].set = *time;
        return true;
    }
    return false;
}

// Tries the record words one after the other and stores the value of the one that matches. False
// makes ParseJournal count the line as damaged. Where a record may stand more than once, entries
// and removals add up, while single values such as the folder are replaced by the later line.
bool ReadRecord(std::string_view line, Journal& journal) {
    if (const auto value = ValueOf(line, "entry")) {
        std::optional<JournalEntry> entry = ParseEntry(*value);
        if (entry) journal.entries.push_back(std::move(*entry));
        // Moving the entry's contents out doesn't empty the optional, so has_value still tells
        // whether the line could be read.
        return entry.has_value();
    }
    if (const auto value = ValueOf(line, "left")) return ReadLeft(*value, journal);
    if (const auto value = ValueOf(line, "removed")) {
        std::optional<std::string> path = UnescapePath(*value);
        if (!path || path->empty()) return false;
        journal.removed.push_back(std::move(*path));
        return true;
    }
    if (const auto value = ValueOf(line, "kind")) {
        if (*value != "restore" && *value != "undo") return false;
        journal.kind = *value == "undo" ? JournalKind::Undo : JournalKind::Restore;
        return true;
    }
    if (const auto value = ValueOf(line, "folder")) {
        std::optional<std::string> folder = UnescapePath(*value);
        if (folder) journal.folder = std::move(*folder);
        return folder.has_value();
    }
    if (const auto value = ValueOf(line, "rules")) {
        if (*value != kRfc5322Rules) return false;
        journal.rules = DateRules::Rfc5322;
        return true;
    }
    if (const auto value = ValueOf(line, "undoes")) {
        std::optional<std::string> name = UnescapePath(*value);
        if (name) journal.undoes = std::move(*name);
        return name.has_value();
    }
    // The remaining records all carry a time. A line with a word none of the branches knows leaves
    // this empty and so ends up as no record.
    std::optional<os::UtcTime> time;
    if (const auto value = ValueOf(line, "started")) {
        if ((time = ParseUtcTime(*value))) journal.started = *time;
    } else if (const auto finished = ValueOf(line, "finished")) {
        // The time, and behind it the count of files changed where the line has one.
        const std::size_t blank = finished->find(' ');
        if (blank != std::string_view::npos) {
            const std::string_view count = finished->substr(blank + 1);
            std::size_t number = 0;
            const auto [end, error] =
                std::from_chars(count.data(), count.data() + count.size(), number);
            // The whole rest must be a number: "12 " or "12x" makes from_chars stop before the
            // end, and the line is refused.
            if (error != std::errc() || end != count.data() + count.size() || count.empty()) {
                return false;
            }
            journal.changed = number;
        }
        // Without a blank, substr gets npos as its length and takes the whole value, which is the
        // older form with no count.
        if ((time = ParseUtcTime(finished->substr(0, blank)))) journal.finished = true;
    } else if (const auto undone = ValueOf(line, "undone")) {
        // A journal marked more than once keeps the time of its last "undone" line.
        if ((time = ParseUtcTime(*undone))) journal.undone = time;
    }
    return time.has_value();
}

std::string FileNameFor(os::UtcTime started, JournalKind kind) {
    std::string name;
    // Leaves out '-' and ':', the latter not allowed in Windows file names:
    // 2026-12-15T19:06:55.123456789Z with kind Restore becomes
    // 20261215T190655.123456789Z-restore.txt. The fields have fixed widths, so for years 0000 to
    // 9999 plain byte order is order of time, which ListJournals builds on.
    for (const char c : FormatUtcTime(started)) {
        if (c != '-' && c != ':') name += c;
    }
    return name + std::string(kind == JournalKind::Undo ? kUndoSuffix : kRestoreSuffix);
}

bool IsJournalName(std::string_view name) {
    // Keeps other files of the folder out of the list. The first digit is that of the year
    // FileNameFor begins with.
    return !name.empty() && name[0] >= '0' && name[0] <= '9' &&
           (name.ends_with(kRestoreSuffix) || name.ends_with(kUndoSuffix));
}

// The last part of `path` (what follows its last separator), as the file system tells names
// apart: on Windows, whatever the case of its letters. A journal's name has no letters but
// ASCII ones.
std::string NameOf(std::string_view path) {
    // Where '/' is the separator, a backslash is an ordinary character of a name; elsewhere both
    // of them separate.
    const std::size_t separator = path.find_last_of(os::kPathSeparator == '/' ? "/" : "/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// The form in which two journal names are compared, so a path typed in another case still finds
// its journal on a system that ignores case. The key is for comparing; the head gets the name from
// NameOf, with its case kept.
std::string NameKeyOf(std::string_view path) {
    std::string name = NameOf(path);
    if constexpr (os::kNamesIgnoreCase) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// Ends the record `text` holds from `start` on with its check and a line break.
void EndRecord(std::string& text, std::size_t start) {
    // Must be taken before the blank is added, because CheckedRecord computes it over the bytes in
    // front of that blank.
    const std::uint32_t check = Crc32(std::string_view(text).substr(start));
    text += ' ';
    // The shift runs 28, 24 down to 0, so the highest digit comes first. It is always eight
    // digits, with leading zeros kept.
    for (unsigned shift = 32; shift > 0; shift -= 4) text += HexDigit(check >> (shift - 4));
    text += '\n';
}

// The record must hold no line break, which would split it into two lines that both fail their
// check. Paths and names therefore go through EscapePath before they get here.
void AppendRecord(std::string& text, std::string_view record) {
    const std::size_t start = text.size();
    text += record;
    EndRecord(text, start);
}

// The start of the journal at `path` as far as its head goes (the entries read from it are
// a first part of its own): an undo's journal of many files needn't be read whole to learn
// which journal it puts back. Only a file of the user's own.
std::optional<Journal> ReadHead(const std::string& path) {
    // The limit may cut the text in the middle of a line, which ParseJournal then counts as
    // damaged. The count and the entries of a Journal read this way say nothing about the whole
    // file, and "undone" or "finished" at its end may be missing.
    const std::optional<std::string> start = os::ReadOwnFile(path, kHeadBytes);
    return start ? ParseJournal(*start) : std::nullopt;
}

std::string WithSeparator(std::string folder) {
    // An empty folder stays empty, which Start takes as a reason to stop; with a separator added
    // it would name the root instead.
    if (!folder.empty() && folder.back() != os::kPathSeparator && folder.back() != '/') {
        folder += os::kPathSeparator;
    }
    return folder;
}

// Writes `time` at the end of `text`, as FormatUtcTime gives it.
void AppendUtcTime(std::string& text, os::UtcTime time) {
    const std::int64_t day = FloorDiv(time.seconds, kSecondsPerDay);
    // The first day of year 0 and the first day behind year 9999, counted from 1970: the span in
    // which a year fits four digits.
    static const std::int64_t kFirstDay = DaysFromCivil(0, 1, 1) - kDaysTo1970;
    static const std::int64_t kEndDay = DaysFromCivil(10000, 1, 1) - kDaysTo1970;
    // The longest text put here is the dated form with 30 characters.
    char buffer[32];
    char* at = buffer;
    // Such times get the '@' form, since a year of another width would break the fixed positions
    // ParseUtcTime reads.
    if (day < kFirstDay || day >= kEndDay || time.nanoseconds < 0 ||
        time.nanoseconds >= 1'000'000'000) {
        text += '@' + std::to_string(time.seconds) + '.';
        // Clamped because PutDigits needs a value from 0 to 999,999,999 for nine digits.
        PutDigits(at, std::clamp(time.nanoseconds, 0, 999'999'999), 9);
        text.append(buffer, at);
        return;
    }
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    CivilFromDays(day + kDaysTo1970, year, month, dayOfMonth);
    // Lies between 0 and 86399, also before 1970, because the day was rounded down: -1 gives day
    // -1 and second 86399, which is 1969-12-31T23:59:59.
    const std::int64_t second = time.seconds - day * kSecondsPerDay;
    const auto put = [&at](std::int64_t value, int width, char behind) {
        PutDigits(at, value, width);
        *at++ = behind;
    };
    put(year, 4, '-');
    put(month, 2, '-');
    put(dayOfMonth, 2, 'T');
    // Second 68815 of a day gives 68815 / 3600 = 19, then 1146 % 60 = 6, then 68815 % 60 = 55, so
    // 19:06:55.
    put(second / 3600, 2, ':');
    put(second / 60 % 60, 2, ':');
    put(second % 60, 2, '.');
    put(time.nanoseconds, 9, 'Z');
    text.append(buffer, at);
}

// Printable ASCII stands for itself, but for the escape character.
bool PlainAscii(char c) {
    return c >= 0x20 && c < 0x7F && c != '%';
}

// Writes `path` at the end of `text`, as EscapePath gives it.
void AppendEscapedPath(std::string& text, std::string_view path) {
    for (std::size_t i = 0; i < path.size();) {
        // A run of plain characters is added in one go; most paths need nothing more than this.
        if (PlainAscii(path[i])) {
            const std::size_t start = i;
            while (i < path.size() && PlainAscii(path[i])) ++i;
            text.append(path.substr(start, i - start));
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = Utf8SequenceAt(path, i, cp, /*surrogates=*/false);
        // Just one byte is escaped, and the next round looks again from the byte behind it, so a
        // broken sequence can't swallow good characters after it. A TAB becomes %09. '%' itself
        // becomes %25, so a '%' in the text is always the start of an escape.
        if (length == 0 || cp < 0x20 || cp == 0x7F || cp == '%') {
            const auto byte = static_cast<unsigned char>(path[i]);
            text += '%';
            text += HexDigit(byte >> 4u);
            text += HexDigit(byte);
            ++i;
            continue;
        }
        text.append(path.substr(i, length));
        i += length;
    }
}

}  // namespace

std::string FormatUtcTime(os::UtcTime time) {
    std::string text;
    AppendUtcTime(text, time);
    return text;
}

std::string LocalJournalTime(os::UtcTime time) {
    // Shifting the seconds lets the UTC formatter produce local digits. The 'Z' would then be
    // false, and it is cut off below with the fraction.
    time.seconds += os::CurrentUtcOffsetSeconds();
    std::string text = FormatUtcTime(time);
    if (text.size() < 19 || text[0] == '@') return text;
    // 19 characters are the date, the 'T' and the time to the second; the 'T' at position 10 then
    // becomes a blank.
    text.resize(19);
    text[10] = ' ';
    return text;
}

std::optional<os::UtcTime> ParseUtcTime(std::string_view text) {
    if (text.starts_with('@')) return ParseSecondsForm(text.substr(1));
    // YYYY-MM-DDTHH:MM:SS.nnnnnnnnnZ
    if (text.size() != 30 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' || text[29] != 'Z') {
        return std::nullopt;
    }
    const auto year = DigitsAt(text, 0, 4);
    const auto month = DigitsAt(text, 5, 2);
    const auto day = DigitsAt(text, 8, 2);
    const auto hour = DigitsAt(text, 11, 2);
    const auto minute = DigitsAt(text, 14, 2);
    const auto second = DigitsAt(text, 17, 2);
    const auto nanoseconds = DigitsAt(text, 20, 9);
    // The order counts: the month is tested before DaysInMonth is asked about it. A second of 60
    // is refused, so a leap second can't be read.
    if (!year || !month || !day || !hour || !minute || !second || !nanoseconds || *month < 1 ||
        *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // DaysFromCivil counts from a day of its own; taking off kDaysTo1970 makes it count from 1970,
    // the reverse of what AppendUtcTime does.
    const std::int64_t days = DaysFromCivil(*year, *month, *day) - kDaysTo1970;
    return os::UtcTime{days * kSecondsPerDay + (*hour * 60LL + *minute) * 60 + *second,
                       *nanoseconds};
}

std::string EscapePath(std::string_view path) {
    std::string text;
    text.reserve(path.size());
    AppendEscapedPath(text, path);
    return text;
}

std::optional<std::string> UnescapePath(std::string_view text) {
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        // Two digits must follow the '%', so "%4" at the end of the text is refused. Empty text is
        // no failure and gives an empty path, which callers that need a name test for themselves.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

std::optional<Journal> ParseJournal(std::string_view text) {
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos) return std::nullopt;
    const std::string_view version = text.substr(0, firstEnd);
    // The version line has no check in either version, as it is what tells whether the others
    // carry one.
    if (version != kVersionLine && version != kUncheckedVersionLine) return std::nullopt;
    Journal journal;
    journal.checked = version == kVersionLine;
    std::size_t start = firstEnd + 1;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            ++journal.damagedLines;  // cut off before its line break
            break;
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.starts_with('#')) continue;
        const std::optional<std::string_view> record =
            journal.checked ? CheckedRecord(line) : std::optional(line);
        // A bad line is counted and the reading goes on, so the records behind it still count.
        // Lines of a version 1 journal go to ReadRecord as they stand.
        if (!record || !ReadRecord(*record, journal)) ++journal.damagedLines;
    }
    return journal;
}

os::OwnFolder PrepareJournalFolder(const std::string& journalFolder) {
    const std::string root = os::JournalRoot();
    // A folder elsewhere is handed over as its own root, so nothing above it is named to
    // MakeOwnFolder.
    const bool below = !root.empty() && journalFolder.starts_with(root);
    return os::MakeOwnFolder(below ? root : journalFolder, journalFolder);
}

std::unique_ptr<JournalWriter> JournalWriter::Start(const std::string& journalFolder,
                                                    JournalKind kind, const std::string& mailFolder,
                                                    const std::string& spared, DateRules rules) {
    const std::string folder = WithSeparator(journalFolder);
    if (folder.empty()) return nullptr;
    const os::OwnFolder place = PrepareJournalFolder(folder);
    if (!place.made || !place.refused.empty()) return nullptr;
    // The constructor is private, so std::make_unique can't be used here.
    std::unique_ptr<JournalWriter> writer(new JournalWriter());
    writer->folder_ = folder;
    writer->spared_ = NameKeyOf(spared);
    os::UtcTime started = UtcNow();
    // Two journals started in the same nanosecond (or a clock set back) get the next free
    // name; an existing journal is never written over.
    for (int tries = 0; !writer->file_.IsOpen(); ++tries) {
        // Bounds the search for a free name, which moves on by one nanosecond each time.
        if (tries == 1000) return nullptr;
        writer->path_ = folder + FileNameFor(started, kind);
        if (writer->file_.Open(writer->path_, os::OutputFile::Mode::New)) break;
        // Opening failed though no file has this name, so the reason is another one, and a next
        // name wouldn't help.
        if (!os::Exists(writer->path_)) return nullptr;
        ++started.nanoseconds;
        // Carries into the seconds, since the nanoseconds must stay below one billion. The
        // "started" record takes this moved time too, so it agrees with the file name.
        if (started.nanoseconds == 1'000'000'000) started = {started.seconds + 1, 0};
    }
    // The head is written now, and goes to the disk with the first entries: a pass reads and
    // decides its first files meanwhile, and sets none before.
    std::string head = std::string(kVersionLine) + '\n' + std::string(kLegend) + '\n';
    AppendRecord(head, kind == JournalKind::Undo ? "kind undo" : "kind restore");
    AppendRecord(head, "folder " + EscapePath(mailFolder));
    if (rules == DateRules::Rfc5322) AppendRecord(head, "rules " + std::string(kRfc5322Rules));
    AppendRecord(head, "started " + FormatUtcTime(started));
    if (kind == JournalKind::Undo && !spared.empty()) {
        AppendRecord(head, "undoes " + EscapePath(NameOf(spared)));
    }
    // Written but not synced. When it fails, the file is removed so that no journal with half a
    // head is left in the folder.
    if (!writer->file_.Write(head)) {
        writer->file_.Close();
        (void)os::RemoveFile(writer->path_);
        return nullptr;
    }
    return writer;
}

// Goes through the journals older than the newest kJournalsKept and removes those with nothing
// left to undo. It runs once per writer, after the first batch is synced, so the new journal is
// itself in the list and counts as one of those kept.
void JournalWriter::RemoveOldest() const {
    const std::vector<std::string> journals = ListJournals(folder_);
    if (journals.size() <= kJournalsKept) return;
    // Whether the restore journal named `name` in the folder is still to be undone.
    const auto openRestore = [this](const std::string& name) {
        // A restore journal that is gone or can't be read counts as not open, so it doesn't hold
        // back the undo journals that name it.
        const std::optional<Journal> journal = ReadJournal(folder_ + name);
        return journal && IsOpenRestore(*journal);
    };
    // Adding on the left avoids taking 20 from a smaller unsigned size. With 23 journals, i runs
    // over 0, 1 and 2, the three oldest.
    for (std::size_t i = 0; i + kJournalsKept < journals.size(); ++i) {
        const std::string& path = journals[i];
        if (path == path_ || (!spared_.empty() && NameKeyOf(path) == spared_)) continue;
        // An undo journal stays while its restore is open: it tells the next undo what it
        // set back already.
        bool removable = false;
        if (path.ends_with(kUndoSuffix)) {
            const std::optional<Journal> head = ReadHead(path);
            if (!head) continue;  // another user's, or no journal: never removed
            removable = head->undoes.empty() || !openRestore(head->undoes);
        } else {
            // Read whole, unlike an undo's, because the "undone" line stands at the end of the
            // file.
            const std::optional<Journal> journal = ReadJournal(path);
            if (!journal) continue;
            removable = !IsOpenRestore(*journal);
        }
        // A failure is let pass: the file stays in the list, and a later journal tries again.
        if (removable) (void)os::RemoveOwnFile(path);
    }
}

// Touches nothing but `text`, so threads with a text of their own can prepare entries at the same
// time. The result is handed to WriteEntries with the number of entries in it.
void JournalWriter::AppendEntry(std::string& text, std::string_view path, os::UtcTime before,
                                os::UtcTime set) {
    const std::size_t start = text.size();
    text += "entry ";
    AppendUtcTime(text, before);
    text += ' ';
    AppendUtcTime(text, set);
    text += ' ';
    AppendEscapedPath(text, path);
    EndRecord(text, start);
}

bool JournalWriter::Commit() {
    // The batch is taken out before writing, so a failed one isn't kept and written again. Its
    // entries were counted by Add, hence the 0.
    const std::string batch = std::exchange(pending_, std::string());
    return WriteEntries(batch, 0);
}

bool JournalWriter::WriteEntries(std::string_view text, std::size_t count) {
    // Counted even after a failure, so Finish doesn't take the journal for an empty one and remove
    // it.
    entries_ += count;
    if (failed_) return false;
    if (text.empty()) return true;
    // Once set, this stays: later calls return false without touching the file. Sync runs only
    // when the write went through.
    failed_ = !(file_.Write(text) && file_.Sync());
    if (failed_ || onDisk_) return !failed_;
    // The first entries on the disk: the journal's folder entry too, and it takes the place
    // of the oldest journal.
    os::SyncFolderEntry(path_);
    // The head was written earlier to the same file, so the sync above took it along. From here
    // on, later batches skip the folder entry and the clearing.
    onDisk_ = true;
    RemoveOldest();
    return true;
}

bool JournalWriter::RecordRemoval(std::string_view path) {
    // The record joins the entries still waiting and goes out with them in one write and one sync,
    // behind them in the file.
    const std::size_t start = pending_.size();
    pending_ += "removed ";
    AppendEscapedPath(pending_, path);
    EndRecord(pending_, start);
    return Commit();
}

bool JournalWriter::RecordLeft(std::string_view path, os::UtcTime left) {
    // Placed behind the waiting entries, so the entry it speaks of stands above it, as ReadLeft
    // needs.
    const std::size_t start = pending_.size();
    pending_ += "left ";
    AppendUtcTime(pending_, left);
    pending_ += ' ';
    AppendEscapedPath(pending_, path);
    EndRecord(pending_, start);
    return Commit();
}

bool JournalWriter::Finish() {
    if (entries_ == 0) {
        // Closed first, as Windows may refuse to remove a file that is still open.
        file_.Close();
        return os::RemoveFile(path_);
    }
    AppendRecord(pending_, "finished " + FormatUtcTime(UtcNow()) + ' ' + std::to_string(changed_));
    // After an earlier failure this writes nothing and returns false, so the journal stays without
    // its "finished" line. The file is closed either way.
    const bool written = Commit();
    file_.Close();
    return written;
}

std::vector<std::string> ListJournals(const std::string& journalFolder) {
    const std::string folder = WithSeparator(journalFolder);
    std::vector<std::string> names;
    (void)os::ListFolder(
        folder, [](const os::FolderId&) { return true; },
        [&names](const os::FolderEntry& entry) {
            if (entry.kind == os::EntryKind::File && IsJournalName(entry.name)) {
                names.emplace_back(entry.name);
            }
        });
    // Bare names are sorted and the folder put in front afterwards. The result of ListFolder is
    // dropped, so a folder that can't be listed looks like one without journals.
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name.insert(0, folder);
    return names;
}

std::optional<Journal> ReadJournal(const std::string& path) {
    const std::optional<std::string> text = os::ReadOwnFile(path);
    return text ? ParseJournal(*text) : std::nullopt;
}

bool IsOpenRestore(const Journal& journal) {
    return journal.kind == JournalKind::Restore && !journal.entries.empty() && !journal.undone;
}

std::size_t FilesChanged(const Journal& journal) {
    return journal.changed.value_or(journal.entries.size());
}

std::string NewestOpenJournal(const std::string& journalFolder) {
    if (journalFolder.empty()) return {};
    const std::vector<std::string> journals = ListJournals(journalFolder);
    // The test comes before the decrement, so the unsigned index stops at 0 and an empty list is
    // never entered.
    for (std::size_t i = journals.size(); i-- > 0;) {  // newest first
        // The ending of the name rules out undo journals before any file is read.
        if (!IsJournalName(NameOf(journals[i])) || !journals[i].ends_with(kRestoreSuffix)) {
            continue;
        }
        const std::optional<Journal> journal = ReadJournal(journals[i]);
        // One whose pass changed no file (a read-only disk) has nothing to put back.
        if (journal && IsOpenRestore(*journal) && FilesChanged(*journal) > 0) return journals[i];
    }
    return {};
}

std::vector<std::string> UndosOf(const std::string& journalFolder, const std::string& journal) {
    std::vector<std::string> undos;
    // Reduced to its name, so `journal` may be a full path or just the name; an undo's head holds
    // the name alone.
    const std::string key = NameKeyOf(journal);
    for (const std::string& path : ListJournals(journalFolder)) {
        if (!path.ends_with(kUndoSuffix)) continue;
        const std::optional<Journal> head = ReadHead(path);
        if (head && !head->undoes.empty() && NameKeyOf(head->undoes) == key) {
            undos.push_back(path);
        }
    }
    return undos;
}

// What follows the last line break is a line a crash cut off: it goes before the record is
// added, so that it never becomes part of one.
JournalTail UndoneTail(std::string_view text, bool checked, os::UtcTime when) {
    const std::string record = "undone " + FormatUtcTime(when);
    JournalTail tail;
    // rfind gives npos when nothing is found, and adding 1 wraps it to 0. For "abc\ndef" the break
    // is at 3, so 4 bytes stay and "def" goes.
    tail.keep = text.rfind('\n') + 1;  // 0 when there is no line break at all
    if (checked) {
        AppendRecord(tail.bytes, record);
    } else {
        // Version 1 lines are read without a check; one added here would become part of the time,
        // and ParseUtcTime would refuse the line.
        tail.bytes = record + '\n';
    }
    return tail;
}

bool MarkUndone(const std::string& path, os::UtcTime when) {
    const std::optional<std::string> text = os::ReadOwnFile(path);
    // Parsed before anything is written, so a file that is no journal is left as it is, and
    // `checked` tells which form the new line takes.
    const std::optional<Journal> journal = text ? ParseJournal(*text) : std::nullopt;
    if (!journal) return false;
    const JournalTail tail = UndoneTail(*text, journal->checked, when);
    return os::RewriteOwnFileTail(path, tail.keep, tail.bytes);
}

std::vector<std::pair<std::string, Journal>> RemoveJournalsStartedBefore(
    const std::string& journalFolder, os::UtcTime when) {
    std::vector<std::pair<std::string, Journal>> removed;
    for (const std::string& path : ListJournals(journalFolder)) {
        std::optional<Journal> journal = ReadJournal(path);
        // Compares the seconds first and the nanoseconds where they are equal. The start time
        // alone decides: unlike RemoveOldest, this also takes restore journals still open.
        const bool before = journal && (journal->started.seconds < when.seconds ||
                                        (journal->started.seconds == when.seconds &&
                                         journal->started.nanoseconds < when.nanoseconds));
        // A journal that couldn't be removed is left out of the result, which names those really
        // gone.
        if (before && os::RemoveOwnFile(path)) {
            removed.emplace_back(path, std::move(*journal));
        }
    }
    return removed;
}

os::UtcTime UtcNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // Rounding down keeps the nanoseconds from 0 to 999,999,999 even for a clock before 1970: -1
    // ns becomes second -1 and 999,999,999 ns.
    return os::UtcTime{FloorDiv(ns, 1'000'000'000),
                       static_cast<std::int32_t>(ns - FloorDiv(ns, 1'000'000'000) * 1'000'000'000)};
}

}  // namespace solvane
