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
};

struct SendDateText {
    Strategy strategy;
    std::u16string text;  // e.g. u"15 Mär 2005 10:20:30"
    friend bool operator==(const SendDateText&, const SendDateText&) = default;
};

// Reads a file's excerpt again; the Received fallback works on a fresh read.
using ExcerptReader = std::function<std::u16string(std::u16string_view path)>;

// The strategy and date text of the mail at `path` whose excerpt is `excerpt`, or nullopt
// when none of the strategies finds a date (the file is then skipped). The fallback reads
// the excerpt again through `reread` (by default from the file at `path`); an empty `reread`
// reads nothing, and the fallback then finds no date.
[[nodiscard]] std::optional<SendDateText> ExtractSendDate(std::u16string_view path,
                                                          std::u16string_view excerpt);
[[nodiscard]] std::optional<SendDateText> ExtractSendDate(std::u16string_view path,
                                                          std::u16string_view excerpt,
                                                          const ExcerptReader& reread);

// The same as ExtractSendDate(path, DecodeWindows1252(excerptBytes), reread) for every byte
// string, without decoding the excerpt: the headers are looked for in the bytes, and only
// the date line is decoded. `excerptBytes` are the bytes the excerpt rules keep of a mail's
// start (ApplyExcerptRules); the fallback's fresh read is text as above.
[[nodiscard]] std::optional<SendDateText> ExtractSendDateFromWindows1252(
    std::u16string_view path, std::string_view excerptBytes);
[[nodiscard]] std::optional<SendDateText> ExtractSendDateFromWindows1252(
    std::u16string_view path, std::string_view excerptBytes, const ExcerptReader& reread);

// Reads a file's excerpt again as bytes the excerpt rules have kept, valid until the next
// read; the fallback then stays in bytes too.
using ExcerptBytesReader = std::function<std::string_view(std::u16string_view path)>;
[[nodiscard]] std::optional<SendDateText> ExtractSendDateFromWindows1252(
    std::u16string_view path, std::string_view excerptBytes, const ExcerptBytesReader& reread);

// 1-based position of the last occurrence of `pattern` in `text`; 0 when there is none or
// either is empty.
[[nodiscard]] int LastPos(std::u16string_view pattern, std::u16string_view text);

// Replaces, ignoring case, "Mar" by "Mär", "May" by "Mai", "Oct" by "Okt" and "Dec" by "Dez"
// everywhere in `text` (also inside longer words), in that order.
[[nodiscard]] std::u16string LocaliseMonthNames(std::u16string_view text);

}  // namespace solvane
