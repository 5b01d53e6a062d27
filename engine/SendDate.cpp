#include "engine/SendDate.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/HeaderExcerpt.h"
#include "engine/Text.h"

namespace solvane {
namespace {

using Text = std::u16string;
using View = std::u16string_view;

// The extraction runs on the excerpt as UTF-16 text or as the Windows-1252 bytes it was
// decoded from (one byte per character). Every pattern it looks for is ASCII, and in the
// bytes an ASCII byte stands for the character of its own value and every other byte for a
// character outside ASCII: a pattern matches the bytes exactly where it matches the text, at
// the same positions. So the searches run on either, and only the date line is decoded.
template <class Char>
using ViewOf = std::basic_string_view<Char>;

constexpr std::size_t kNone = std::string_view::npos;

constexpr std::string_view kReceived = "Received:";
constexpr std::string_view kDate = "Date: ";
constexpr std::string_view kFor = "for ";

template <class Char>
constexpr Char Ascii(char c) {
    return static_cast<Char>(c);
}

// True when `pattern` (ASCII) stands in `t` at `at` (at most t.size()).
template <class Char>
bool HoldsAt(ViewOf<Char> t, std::size_t at, std::string_view pattern) {
    if (t.size() - at < pattern.size()) return false;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (t[at + k] != Ascii<Char>(pattern[k])) return false;
    }
    return true;
}

// Searches over the excerpt. The string view's own find and rfind test one position after
// the other, and over up to 5000 characters per mail that was most of a pass. These test a
// block of characters for the pattern's first character without a branch per character,
// which the compiler turns into vector compares, and look closer only in a block that holds
// it. They find exactly what find and rfind find. The block's tests are kept as bytes and
// read back as two words: GCC vectorises that at -O2 already, which it does not for a loop
// that gathers the tests into a bool, and an unsigned would widen every lane first.
constexpr std::size_t kBlock = 16;

bool AnyHit(const std::array<unsigned char, kBlock>& hits) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, hits.data(), sizeof low);
    std::memcpy(&high, hits.data() + sizeof low, sizeof high);
    return (low | high) != 0;
}

template <class Char>
bool BlockHolds(const Char* block, Char c) {
    std::array<unsigned char, kBlock> hits;
    for (std::size_t k = 0; k < kBlock; ++k) hits[k] = static_cast<unsigned char>(block[k] == c);
    return AnyHit(hits);
}

template <class Char>
bool BlockHoldsEither(const Char* block, Char a, Char b) {
    std::array<unsigned char, kBlock> hits;
    for (std::size_t k = 0; k < kBlock; ++k) {
        hits[k] = static_cast<unsigned char>((block[k] == a) | (block[k] == b));
    }
    return AnyHit(hits);
}

// First position at or after `pos` holding `c`.
template <class Char>
std::size_t FindChar(ViewOf<Char> t, Char c, std::size_t pos) {
    std::size_t i = pos;
    while (i + kBlock <= t.size() && !BlockHolds(t.data() + i, c)) i += kBlock;
    for (; i < t.size(); ++i) {
        if (t[i] == c) return i;
    }
    return kNone;
}

// Last position before `end` holding `a` or `b`.
template <class Char>
std::size_t FindEitherBefore(ViewOf<Char> t, Char a, Char b, std::size_t end) {
    std::size_t i = std::min(end, t.size());
    while (i >= kBlock && !BlockHoldsEither(t.data() + i - kBlock, a, b)) i -= kBlock;
    while (i > 0) {
        --i;
        if (t[i] == a || t[i] == b) return i;
    }
    return kNone;
}

// As t.find(pattern) for a pattern that is not empty.
template <class Char>
std::size_t FindFirst(ViewOf<Char> t, std::string_view pattern) {
    const Char first = Ascii<Char>(pattern[0]);
    for (std::size_t i = FindChar(t, first, 0); i != kNone; i = FindChar(t, first, i + 1)) {
        if (t.size() - i < pattern.size()) return kNone;
        if (HoldsAt(t, i, pattern)) return i;
    }
    return kNone;
}

// The Received strategy looks for the last "#tab#for " in the excerpt with every TAB written
// as "#tab#". Marking the whole excerpt for that was a large share of a pass, so this finds
// the same occurrence on the unmarked excerpt. In the marked text an occurrence can only
// start
//   - at the first '#' of a TAB's "#tab#", when "for " follows the TAB;
//   - at the last '#' of a TAB's "#tab#", when "tab#for " follows the TAB ("\ttab#for "
//     reads "#tab#tab#for ");
//   - at a written '#', when "tab#for " follows it;
// since the letters of "#tab#" never start an occurrence, and a TAB's "#tab#" can't give the
// '#' in front of "for " (its letters, not "for ", would follow). In each case the "for " is
// written in the excerpt, right behind the TAB or five characters behind the TAB or '#'.
// Different TABs and '#'s give different "for "s, in the order the marked text has them, so
// the last occurrence belongs to the last "for " with a TAB, "\ttab#" or "#tab#" in front.
// Returns the position of that "for ", or kNone.
template <class Char>
std::size_t FindLastTabFor(ViewOf<Char> excerpt) {
    const Char tab = Ascii<Char>('\t');
    const Char hash = Ascii<Char>('#');
    for (std::size_t i = FindEitherBefore(excerpt, tab, hash, excerpt.size()); i != kNone;
         i = FindEitherBefore(excerpt, tab, hash, i)) {
        if (HoldsAt(excerpt, i + 1, "tab#for ")) return i + 5;
        if (excerpt[i] == tab && HoldsAt(excerpt, i + 1, kFor)) return i + 1;
    }
    return kNone;
}

// Appends `text` as characters: bytes decoded as Windows-1252, characters as they are.
template <class Char>
void AppendDecoded(Text& out, ViewOf<Char> text) {
    if constexpr (std::is_same_v<Char, char>) {
        AppendWindows1252(out, text);
    } else {
        out.append(text);
    }
}

// `prefix` and then `text` decoded with every TAB written as "#tab#", as the Received
// strategy shows the date line; in one allocation.
template <class Char>
Text Marked(View prefix, ViewOf<Char> text) {
    constexpr View kMark = u"#tab#";
    const Char tab = Ascii<Char>('\t');
    const auto tabs = static_cast<std::size_t>(std::count(text.begin(), text.end(), tab));
    Text out;
    out.reserve(prefix.size() + text.size() + (kMark.size() - 1) * tabs);
    out.append(prefix);
    std::size_t copied = 0;  // text before this position is in `out`
    for (std::size_t q = FindChar(text, tab, 0); q != kNone; q = FindChar(text, tab, copied)) {
        AppendDecoded(out, text.substr(copied, q - copied));
        out.append(kMark);
        copied = q + 1;
    }
    AppendDecoded(out, text.substr(copied));
    return out;
}

// For the month patterns, ASCII case folding is what an upper-casing in the Western code
// page does, and it never changes a letter outside ASCII.
bool EqualIgnoringAsciiCase(View a, View b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Every occurrence of `from`, case ignored, found left to right without overlap, becomes
// `to`, which has the same length. The scan goes on behind the occurrence, so a replaced
// name is never looked at again, and every position it tests still holds the original text:
// the result is that of copying the text with the replacements, without the copy.
void ReplaceIgnoringCaseInPlace(Text& text, View from, View to) {
    const char16_t first = FoldAscii(from[0]);
    for (std::size_t i = 0; i + from.size() <= text.size();) {
        if (FoldAscii(text[i]) == first &&
            EqualIgnoringAsciiCase(View(text).substr(i, from.size()), from)) {
            std::copy(to.begin(), to.end(), text.begin() + static_cast<std::ptrdiff_t>(i));
            i += from.size();
        } else {
            ++i;
        }
    }
}

// "Mar" by "Mär", "May" by "Mai", "Oct" by "Okt" and "Dec" by "Dez", in that order. Each
// German name has as many characters as the English one, so this works in place.
void LocaliseInPlace(Text& t) {
    ReplaceIgnoringCaseInPlace(t, u"Mar", u"M\u00e4r");
    ReplaceIgnoringCaseInPlace(t, u"May", u"Mai");
    ReplaceIgnoringCaseInPlace(t, u"Oct", u"Okt");
    ReplaceIgnoringCaseInPlace(t, u"Dec", u"Dez");
}

// The characters the trim removes from both ends: the space separators, the control and
// format characters, and the bidirectional segment separators. It runs on the decoded text:
// among the bytes, 0x81, 0x8D, 0x8F, 0x90, 0x9D and 0xA0 decode to characters it removes.
constexpr bool IsTrimmed(char16_t c) {
    return c <= 0x0020 || (c >= 0x007F && c <= 0x00A0) || c == 0x070F || c == 0x1680 ||
           (c >= 0x180B && c <= 0x180E) || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 ||
           (c >= 0x202A && c <= 0x202F) || (c >= 0x206A && c <= 0x206F) || c == 0x3000 ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

void Trim(Text& t) {
    std::size_t first = 0;
    std::size_t last = t.size();
    while (first < last && IsTrimmed(t[first])) ++first;
    while (last > first && IsTrimmed(t[last - 1])) --last;
    t.resize(last);
    t.erase(0, first);
}

// A line ends at its first LF; a CR directly in front of that LF belongs to the line end.
// Mails stored on Windows end their lines with CR LF, mails stored on Linux and macOS mostly
// with a bare LF. Cutting only at CR LF would leave the rest of a bare-LF excerpt behind the
// date, and the date text of such a mail would fail or be misread.
template <class Char>
ViewOf<Char> LineFrom(ViewOf<Char> text, std::size_t start) {
    const ViewOf<Char> rest = text.substr(start);
    const std::size_t lf = FindChar(rest, Ascii<Char>('\n'), 0);
    if (lf == kNone) return rest;
    const bool crBefore = lf > 0 && rest[lf - 1] == Ascii<Char>('\r');
    return rest.substr(0, crBefore ? lf - 1 : lf);
}

// Drops the weekday: everything up to and including the last ", ". Without one, exactly the
// first character goes (a known limit: 'Date: 15 Mar ...' keeps 'ate: ').
void DropThroughLastCommaBlank(Text& t) {
    const std::size_t q = t.rfind(u", ");
    const std::size_t count = q == Text::npos ? 1 : q + 2;
    t.erase(0, std::min(count, t.size()));
}

// Drops a zone that begins with "+" and all behind it; a zone such as '-0500' stays.
void CutAtPlus(Text& t) {
    const std::size_t plus = t.find(u'+');
    if (plus != Text::npos) t.resize(plus);
}

// The steps shared by all strategies on the date line: weekday and "+" zone removed.
void DropWeekdayAndZone(Text& t) {
    DropThroughLastCommaBlank(t);
    CutAtPlus(t);
}

// True when the last colon stands among the last four characters (or there is none and the
// text has at most three): the text then ends with a time such as '10:20:30' or '10:20'.
bool PassesColonTest(View t) {
    const std::size_t colon = t.rfind(u':');
    const std::size_t c = colon == View::npos ? 0 : colon + 1;
    return c + 3 >= t.size();
}

// The date text of `strategy` on the line that starts at `start`: weekday and "+" zone
// dropped, trimmed when asked, month names in German.
template <class Char>
SendDateText DateTextFrom(Strategy strategy, ViewOf<Char> excerpt, std::size_t start,
                          bool trim) {
    Text t;
    AppendDecoded(t, LineFrom(excerpt, start));
    DropWeekdayAndZone(t);
    if (trim) Trim(t);
    LocaliseInPlace(t);
    return SendDateText{strategy, std::move(t)};
}

// The Received fallback on the fresh read of the file.
template <class Char>
std::optional<SendDateText> ReceivedFallback(ViewOf<Char> excerpt) {
    if (FindFirst(excerpt, kReceived) == kNone) return std::nullopt;
    const std::size_t p = FindFirst(excerpt, kFor);
    if (p == kNone) return std::nullopt;
    // No trim here: a blank before the line end stays in the text.
    return DateTextFrom(Strategy::ReceivedFallback, excerpt, p, /*trim=*/false);
}

// `fallback` reads the file again and runs the Received fallback on that read.
template <class Char, class Fallback>
std::optional<SendDateText> FromReceived(ViewOf<Char> excerpt, const Fallback& fallback) {
    // Each server puts its Received header on top, so the lowest TAB-indented "for " clause,
    // '<recipient>; <date>', is the earliest hop: the one closest to the sending.
    const std::size_t p = FindLastTabFor(excerpt);
    if (p == kNone) return fallback();
    // The date line as the TAB-marked excerpt holds it: whichever of the three forms the
    // occurrence took there, it reads "#tab#for " and then the rest of the line, marked.
    Text t = Marked(u"#tab#for ", LineFrom(excerpt, p + kFor.size()));
    DropWeekdayAndZone(t);
    Trim(t);
    if (!PassesColonTest(t)) return fallback();
    LocaliseInPlace(t);
    return SendDateText{Strategy::Received, std::move(t)};
}

template <class Char, class Fallback>
std::optional<SendDateText> Extract(ViewOf<Char> excerpt, const Fallback& fallback) {
    // Once "Received:" appears, the Date header is never consulted, even when every
    // Received-based step fails.
    if (FindFirst(excerpt, kReceived) != kNone) return FromReceived<Char>(excerpt, fallback);
    const std::size_t p = FindFirst(excerpt, kDate);
    if (p == kNone) return std::nullopt;
    return DateTextFrom(Strategy::Date, excerpt, p, /*trim=*/true);
}

// The fallback on a fresh read as text; an empty reader reads nothing.
auto TextFallback(View path, const ExcerptReader& reread) {
    return [path, &reread] {
        const Text fresh = reread ? reread(path) : Text();
        return ReceivedFallback<char16_t>(fresh);
    };
}

ExcerptReader ReadFromFile() {
    return [](std::u16string_view p) { return Textdatei_AnfangsTeil_Einlesen(p); };
}

}  // namespace

int LastPos(std::u16string_view pattern, std::u16string_view text) {
    if (pattern.empty() || text.empty()) return 0;
    const std::size_t found = text.rfind(pattern);
    // An occurrence starting beyond INT_MAX can't be given as an int and counts as none; no
    // excerpt comes near that length.
    if (found == View::npos || found >= static_cast<std::size_t>(INT_MAX)) return 0;
    return static_cast<int>(found) + 1;
}

std::u16string LocaliseMonthNames(std::u16string_view text) {
    Text t(text);
    LocaliseInPlace(t);
    return t;
}

std::optional<SendDateText> ExtractSendDate(std::u16string_view path, std::u16string_view excerpt) {
    return ExtractSendDate(path, excerpt, ReadFromFile());
}

std::optional<SendDateText> ExtractSendDate(std::u16string_view path, std::u16string_view excerpt,
                                            const ExcerptReader& reread) {
    return Extract<char16_t>(excerpt, TextFallback(path, reread));
}

std::optional<SendDateText> ExtractSendDateFromWindows1252(std::u16string_view path,
                                                           std::string_view excerptBytes) {
    return ExtractSendDateFromWindows1252(path, excerptBytes, ReadFromFile());
}

std::optional<SendDateText> ExtractSendDateFromWindows1252(std::u16string_view path,
                                                           std::string_view excerptBytes,
                                                           const ExcerptReader& reread) {
    return Extract<char>(excerptBytes, TextFallback(path, reread));
}

std::optional<SendDateText> ExtractSendDateFromWindows1252(std::u16string_view path,
                                                           std::string_view excerptBytes,
                                                           const ExcerptBytesReader& reread) {
    return Extract<char>(excerptBytes, [path, &reread] {
        return reread ? ReceivedFallback<char>(reread(path)) : std::nullopt;
    });
}

}  // namespace solvane
