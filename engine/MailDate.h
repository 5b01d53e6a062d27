// Reading the date text of a mail and comparing it with a file date in whole days.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/DateTimeValue.h"
#include "engine/HeaderBlock.h"
#include "engine/HeaderExcerpt.h"
#include "engine/Rfc5322Date.h"
#include "engine/SendDate.h"
#include "os/File.h"

namespace solvane {

// Reads a German date text such as u"15 Mär 2005 10:20:30":
//   day month year [time] [zone] [comment]
// separated by blanks or TABs, blanks and TABs also allowed around it, case ignored. Day:
// 1-2 digits, valid for month and year. Month: Jan Feb Mär Apr Mai Jun Jul Aug Sep Okt Nov
// Dez or the full German name. Year: 4 digits (1000-9999), or 2 digits (00-49 -> 20xx,
// 50-99 -> 19xx). Time: H:MM or H:MM:SS, midnight when missing. Zone: a sign and 4 digits,
// or 1-5 letters; ignored, the clock time as written is local time. Comment: one
// parenthesised text at the very end, ignored. Anything else is refused (nullopt) rather
// than guessed at: leading words, weekdays, numeric dates, stray text, impossible dates.
[[nodiscard]] std::optional<DateTimeValue> ParseMailDate(std::u16string_view text);

// file date - mail date in days, rounded to the nearest whole day, halves to even.
[[nodiscard]] std::int32_t DayDifference(DateTimeValue fileDate, DateTimeValue mailDate);

// Which rules find a mail's date.
enum class DateRules : std::uint8_t {
    // The fixed text rules on the file's first 5000 bytes (SendDate.h), the clock time as
    // written taken as local time: the default.
    Classic,
    // The header's Date field, else its first Received field whose date parses, at the moment
    // they name, zone included (Rfc5322Date.h); the classic rules when neither gives one.
    Rfc5322,
};

// With the classic rules: whether a mail they leave without a date gets a second look by the
// RFC 5322 rules (MailDateFinding::rfcWouldDate), for the hint that tells how many more mails
// those would date. It costs a read of the header only for such mails.
enum class SecondLook : std::uint8_t { None, AtUndated };

// Why a mail has no date.
enum class NoDateReason : std::uint8_t {
    None,        // it has one
    NoDateText,  // the rules found no date text
    Refused,     // the date text found doesn't parse (the finding's text)
    Unreadable,  // the file could not be opened
};

// What the start of a mail file tells of its send date: whether it has a date text (without
// one the file is skipped), where the text came from and the text, and the date when the
// text parses. Its text keeps its room, also across a mail without one.
struct MailDateFinding {
    bool dated = false;
    SendDateText sendDate{Strategy::Date, {}};  // only when dated
    // The classic rules' date, a local clock time, when their text parses.
    std::optional<DateTimeValue> mailDate;
    // The RFC 5322 rules' moment (strategies RfcDate and RfcReceived): it becomes a local
    // time only when the pass takes the mail up, with the offset from UTC in force then.
    std::optional<UtcSeconds> mailMoment;
    NoDateReason reason = NoDateReason::None;
    // Classic rules, a second look asked for, no date: the RFC 5322 rules would give one.
    bool rfcWouldDate = false;
};

// The classic finding for the open mail file `file`, whose excerpt is `excerpt`, into `found`,
// all of which it sets anew; the room of its date text serves again, so that the readers of a
// pass allocate nothing per mail (and the pass, which only copies the text, frees nothing that
// another thread allocated). The Received fallback reads the same file again into `again`,
// whatever its name names by then. It depends on the file's bytes alone, not on the moment
// or the thread it is made on.
void FindMailDate(const os::File& file, std::string_view excerpt, ExcerptBuffer& again,
                  MailDateFinding& found);

// Room for the reads of finding a mail's date: its excerpt, the Received fallback's second
// read, the header block (RFC 5322 rules, and the second look), and the second look's text.
// The excerpts start on a cache line, so that the searches over them (for a zero byte, a
// line end) take the same steps wherever the room lies.
struct MailDateBuffers {
    alignas(64) ExcerptBuffer first;
    alignas(64) ExcerptBuffer again;
    HeaderBuffer header;
    SendDateText look{Strategy::RfcDate, {}};
};

// Reads what `rules` look at first in the open mail file `file`: the excerpt (Classic), or the
// header block (Rfc5322), into `buffers`.
[[nodiscard]] std::string_view ReadMailStart(const os::File& file, DateRules rules,
                                             MailDateBuffers& buffers);

// The finding by `rules` for the open mail file `file`, whose start ReadMailStart read as
// `start`, into `found`, as FindMailDate. With the RFC 5322 rules, a mail they give no moment
// gets its classic finding, unless that has no date either while its Date field was refused:
// then the finding is that refused text.
void FindMailDate(const os::File& file, std::string_view start, DateRules rules, SecondLook look,
                  MailDateBuffers& buffers, MailDateFinding& found);

// Reads the start of the open mail file `file` and finds its mail date, as FindMailDate.
void ReadMailDate(const os::File& file, DateRules rules, SecondLook look, MailDateBuffers& buffers,
                  MailDateFinding& found);

// True exactly when the day difference exceeds the threshold.
[[nodiscard]] constexpr bool Differs(std::int32_t days, std::int32_t threshold) {
    return days > threshold;
}

}  // namespace solvane
