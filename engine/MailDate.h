// Reading the date text of a mail and comparing it with a file date in whole days.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/DateTimeValue.h"
#include "engine/HeaderExcerpt.h"
#include "engine/SendDate.h"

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

// What the start of a mail file tells of its send date: whether it has a date text (without
// one the file is skipped), where the text came from and the text, and the date when the
// text parses. Its text keeps its room, also across a mail without one.
struct MailDateFinding {
    bool dated = false;
    SendDateText sendDate{Strategy::Date, {}};  // only when dated
    std::optional<DateTimeValue> mailDate;
};

// The finding for the open mail file `file`, whose excerpt is `excerpt`, into `found`, all of
// which it sets anew; the room of its date text serves again, so that the readers of a pass
// allocate nothing per mail (and the pass, which only copies the text, frees nothing that
// another thread allocated). The Received fallback reads the same file again into `again`,
// whatever its name names by then. It depends on the file's bytes alone, not on the moment
// or the thread it is made on.
void FindMailDate(const os::File& file, std::string_view excerpt, ExcerptBuffer& again,
                  MailDateFinding& found);

// Room for the reads of finding a mail's date: its excerpt, and the Received fallback's
// second read.
struct MailDateBuffers {
    ExcerptBuffer first;
    ExcerptBuffer again;
};

// Reads the excerpt of the open mail file `file` and finds its mail date, as FindMailDate.
void ReadMailDate(const os::File& file, MailDateBuffers& buffers, MailDateFinding& found);

// True exactly when the day difference exceeds the threshold.
[[nodiscard]] constexpr bool Differs(std::int32_t days, std::int32_t threshold) {
    return days > threshold;
}

}  // namespace solvane
