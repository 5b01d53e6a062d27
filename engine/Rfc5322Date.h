// Mail dates as the Internet Message Format writes them (RFC 5322, with the obsolete forms
// old and careless mailers still write), and finding them in a header block.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/HeaderBlock.h"
#include "engine/SendDate.h"

namespace solvane {

// A moment as whole seconds since 1970-01-01 00:00 UTC.
using UtcSeconds = std::int64_t;

// Reads a date-time such as "Tue, 19 Sep 2023 18:36:45 +0000 (UTC)" from the bytes of a
// field's value, folded or not:
//   [day-name ","] day month year hour ":" minute [":" second] [zone]
// Blanks, TABs, line breaks and comments in parentheses (nested, with "\" quoting) may stand
// between the parts and around them; the day, month, year and time must be set apart by them.
// Day-name: Mon ... Sun (its agreement with the date is not checked). Day: 1-2 digits, valid
// for its month and year. Month: Jan ... Dec. Names in any case. Year: 4 digits from 1900 on;
// 3 digits + 1900; 2 digits under 50 -> 20xx, 50-99 -> 19xx. Hour: 1-2 digits up to 23;
// minute and second: 2 digits, second 60 (a leap second) read as 59. Zone: "+hhmm" or "-hhmm"
// (mm up to 59); UT, GMT, EST, EDT, CST, CDT, MST, MDT, PST, PDT; a one-letter military zone
// and a missing zone count as UTC. Anything else is refused (nullopt), not guessed at: any
// other zone name, text behind the zone, a comment left open.
[[nodiscard]] std::optional<UtcSeconds> ParseRfc5322DateTime(std::string_view text);

// What the RFC 5322 rules find in a header block.
enum class RfcFinding {
    Dated,    // a Date field, or failing that a Received field, gave the moment
    Refused,  // no moment, but a Date field whose text doesn't parse
    None,     // no Date field, and no Received field whose date parses
};

// The moment of the mail whose header block is `block`: the first field named Date (any case;
// not Resent-Date or Delivery-Date) when it parses, else the first Received field from the
// top whose text behind its last ";" parses. For Dated, `found` holds the strategy (RfcDate,
// RfcReceived) and that text, unfolded, as Windows-1252 characters, and `moment` the moment;
// for Refused, RfcDate and the Date field's text. `found` keeps its room from mail to mail.
[[nodiscard]] RfcFinding FindRfc5322Date(std::string_view block, SendDateText& found,
                                         UtcSeconds& moment);
// The same for the block that ReadHeaderBlock read into `read`, walked by its fields' index.
[[nodiscard]] RfcFinding FindRfc5322Date(std::string_view block, const HeaderBuffer& read,
                                         SendDateText& found, UtcSeconds& moment);

// Whether FindRfc5322Date finds Dated for the block that ReadHeaderBlock read into `read`,
// found with no text taken and only as far as the fields settle it.
[[nodiscard]] bool Rfc5322RulesDate(std::string_view block, const HeaderBuffer& read);

}  // namespace solvane
