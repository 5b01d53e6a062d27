// Cuts the text of a mail's send date out of its header excerpt with a few fixed text rules.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace solvane {

// Where the date text came from, in the order the strategies are tried. The restore pass
// lists and counts files differently by strategy.
enum class Strategy {
    Received,          // the last TAB + "for " of the excerpt, in an excerpt with "Received:"
    ReceivedFallback,  // the first "for " of a fresh read of the file
    Date,              // the first "Date: ", in an excerpt without "Received:"
    // The RFC 5322 rules (see engine/Rfc5322Date.h), which read a mail's header as fields:
    RfcDate,      // its Date field
    RfcReceived,  // the first Received field whose date parses
};

struct SendDateText {
    Strategy strategy;
    std::u16string text;  // e.g. u"15 Mär 2005 10:20:30"
    friend bool operator==(const SendDateText&, const SendDateText&) = default;
};

// Reads the same mail's excerpt again, as Textdatei_AnfangsTeil_Einlesen gives it; the
// bytes stay valid until the extraction returns.
using ExcerptRereader = std::function<std::string_view()>;

// The strategy and date text of the mail whose excerpt bytes (Windows-1252, as
// Textdatei_AnfangsTeil_Einlesen gives them) are `excerpt`, or nullopt when none of the
// strategies finds a date: the file is then skipped. The headers are looked for in the bytes
// and only the date line is decoded. The Received fallback works on a fresh read of the
// file through `reread`; an empty `reread` reads nothing, and the fallback then finds no
// date.
[[nodiscard]] std::optional<SendDateText> ExtractSendDate(std::string_view excerpt,
                                                          const ExcerptRereader& reread);
// The same into `found`, whose text keeps its room for the next mail, so that finding the
// dates of many mails costs no allocation per mail: false when none of the strategies finds
// a date (what `found` then holds is of no use).
[[nodiscard]] bool ExtractSendDate(std::string_view excerpt, const ExcerptRereader& reread,
                                   SendDateText& found);

// 1-based position of the last occurrence of `pattern` in `text`; 0 when there is none or
// either is empty.
[[nodiscard]] int LastPos(std::u16string_view pattern, std::u16string_view text);

// Replaces, ignoring case, "Mar" by "Mär", "May" by "Mai", "Oct" by "Okt" and "Dec" by "Dez"
// everywhere in `text` (also inside longer words), in that order.
[[nodiscard]] std::u16string LocaliseMonthNames(std::u16string text);

}  // namespace solvane
