#include "engine/SendDate.h"

#include <algorithm>
#include <climits>

#include "base/Text.h"

namespace solvane {
namespace {

using Text = std::u16string;
using View = std::u16string_view;

constexpr std::size_t kNone = std::string_view::npos;

constexpr std::string_view kReceived = "Received:";
constexpr std::string_view kDate = "Date: ";
constexpr std::string_view kFor = "for ";
// How the Received strategy reads a TAB when it looks for the TAB in front of "for ".
constexpr std::string_view kTabMark = "#tab#";

// Every pattern is ASCII. In the Windows-1252 bytes an ASCII byte stands for the character
// of its own value and every other byte for a character outside ASCII, so a pattern is
// found in the bytes exactly where it stands in the decoded text.

// The Received strategy reads every TAB as "#tab#" and takes the last "#tab#for ". That is
// the last "for " with a TAB right in front, or with "#tab#" or a TAB and "tab#" written in
// front, which read the same. Returns the position of that "for ", or kNone. TABs and '#'
// are rare in a mail's start, so the search goes from one of them to the next.
std::size_t FindLastTabFor(std::string_view excerpt) {
    constexpr std::string_view kRestOfMark = kTabMark.substr(1);  // "tab#"
    std::size_t last = kNone;
    const auto take = [&](std::size_t p) { last = last == kNone ? p : std::max(last, p); };
    for (std::size_t tab = excerpt.find('\t'); tab != kNone; tab = excerpt.find('\t', tab + 1)) {
        const std::string_view behind = excerpt.substr(tab + 1);
        if (behind.starts_with(kFor)) take(tab + 1);
        if (behind.starts_with(kRestOfMark) &&
            behind.substr(kRestOfMark.size()).starts_with(kFor)) {
            take(tab + 1 + kRestOfMark.size());
        }
    }
    for (std::size_t hash = excerpt.find('#'); hash != kNone; hash = excerpt.find('#', hash + 1)) {
        const std::string_view behind = excerpt.substr(hash + 1);
        if (behind.starts_with(kRestOfMark) &&
            behind.substr(kRestOfMark.size()).starts_with(kFor)) {
            take(hash + 1 + kRestOfMark.size());
        }
    }
    return last;
}

// A line ends at its first LF; a CR directly in front of that LF belongs to the line end.
// Mails stored on Windows end their lines with CR LF, mails stored on Linux and macOS mostly
// with a bare LF. Cutting only at CR LF would leave the rest of a bare-LF excerpt behind the
// date, and the date text of such a mail would fail or be misread.
std::string_view LineFrom(std::string_view excerpt, std::size_t start) {
    const std::string_view rest = excerpt.substr(start);
    const std::size_t lf = rest.find('\n');
    if (lf == kNone) return rest;
    const bool crBefore = lf > 0 && rest[lf - 1] == '\r';
    return rest.substr(0, crBefore ? lf - 1 : lf);
}

// Appends the decoded `line` with every TAB written as "#tab#".
void AppendMarked(Text& out, std::string_view line) {
    for (std::size_t tab = line.find('\t'); tab != kNone; tab = line.find('\t')) {
        AppendWindows1252(out, line.substr(0, tab));
        out.append(u"#tab#");
        line.remove_prefix(tab + 1);
    }
    AppendWindows1252(out, line);
}

// Drops the weekday: everything up to and including the last ", ". Without one, exactly the
// first character goes (a known limit: 'Date: 15 Mar ...' keeps 'ate: ').
void DropThroughLastCommaBlank(Text& t) {
    const auto count = static_cast<std::size_t>(LastPos(u", ", t)) + 1;
    t.erase(0, std::min(count, t.size()));
}

// Drops a zone that begins with "+" and all behind it; a zone such as '-0500' stays.
void CutAtPlus(Text& t) {
    const std::size_t plus = t.find(u'+');
    if (plus != Text::npos) t.resize(plus);
}

// The steps every strategy takes on its date line: weekday and "+" zone dropped.
void DropWeekdayAndZone(Text& t) {
    DropThroughLastCommaBlank(t);
    CutAtPlus(t);
}

// The characters the trim removes from both ends: the space separators, the control and
// format characters, and the bidirectional segment separators. Among the bytes, 0x81, 0x8D,
// 0x8F, 0x90, 0x9D and 0xA0 decode to characters it removes.
constexpr bool IsTrimmed(char16_t c) {
    return c <= 0x0020 || (c >= 0x007F && c <= 0x00A0) || c == 0x070F || c == 0x1680 ||
           (c >= 0x180B && c <= 0x180E) || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 ||
           (c >= 0x202A && c <= 0x202F) || (c >= 0x206A && c <= 0x206F) || c == 0x3000 ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

void Trim(Text& t) {
    const auto last = std::find_if_not(t.rbegin(), t.rend(), IsTrimmed).base();
    t.erase(last, t.end());
    t.erase(t.begin(), std::find_if_not(t.begin(), t.end(), IsTrimmed));
}

// True when the last colon stands among the last four characters (or there is none and the
// text has at most three): the text then ends with a time such as '10:20:30' or '10:20'.
bool PassesColonTest(View t) {
    return std::size_t(LastPos(u":", t)) + 3 >= t.size();
}

// For the month patterns, ASCII case folding is what an upper-casing in the Western code
// page does, and it never changes a letter outside ASCII.
bool StartsWithIgnoringAsciiCase(View text, View pattern) {
    return text.size() >= pattern.size() &&
           std::equal(pattern.begin(), pattern.end(), text.begin(),
                      [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

// Every occurrence of `from`, case ignored, found left to right without overlap, becomes
// `to`, which has the same length. The scan goes on behind the occurrence, so a replaced
// name is never looked at again.
void ReplaceIgnoringCase(Text& text, View from, View to) {
    const char16_t first = FoldAscii(from[0]);
    for (std::size_t i = 0; i + from.size() <= text.size();) {
        if (FoldAscii(text[i]) == first &&
            StartsWithIgnoringAsciiCase(View(text).substr(i), from)) {
            std::copy(to.begin(), to.end(), text.begin() + static_cast<std::ptrdiff_t>(i));
            i += from.size();
        } else {
            ++i;
        }
    }
}

// Each German name has as many characters as the English one, so this works in place.
void LocaliseMonthNamesIn(Text& text) {
    ReplaceIgnoringCase(text, u"Mar", u"M\u00e4r");
    ReplaceIgnoringCase(text, u"May", u"Mai");
    ReplaceIgnoringCase(text, u"Oct", u"Okt");
    ReplaceIgnoringCase(text, u"Dec", u"Dez");
}

// The date text of `strategy` on the line that starts at `start`, into `found`: weekday and
// "+" zone dropped, trimmed when asked, month names in German.
void DateTextFrom(Strategy strategy, std::string_view excerpt, std::size_t start, bool trim,
                  SendDateText& found) {
    Text& t = found.text;
    t.clear();
    AppendWindows1252(t, LineFrom(excerpt, start));
    DropWeekdayAndZone(t);
    if (trim) Trim(t);
    LocaliseMonthNamesIn(t);
    found.strategy = strategy;
}

// The Received fallback, on a fresh read of the file.
bool ReceivedFallback(const ExcerptRereader& reread, SendDateText& found) {
    if (!reread) return false;
    const std::string_view excerpt = reread();
    if (excerpt.find(kReceived) == kNone) return false;
    const std::size_t p = excerpt.find(kFor);
    if (p == kNone) return false;
    // No trim here: a blank before the line end stays in the text.
    DateTextFrom(Strategy::ReceivedFallback, excerpt, p, /*trim=*/false, found);
    return true;
}

bool FromReceived(std::string_view excerpt, const ExcerptRereader& reread, SendDateText& found) {
    // Each server puts its Received header on top, so the lowest TAB-indented "for " clause,
    // '<recipient>; <date>', is the earliest hop: the one closest to the sending.
    const std::size_t p = FindLastTabFor(excerpt);
    if (p == kNone) return ReceivedFallback(reread, found);
    // The line as the search reads it: "#tab#for " and the rest, every TAB marked.
    const std::string_view line = LineFrom(excerpt, p + kFor.size());
    // Room for the line at once, its TABs (rare) aside.
    Text& t = found.text;
    t.reserve(kTabMark.size() + kFor.size() + line.size());
    t.assign(u"#tab#for ");
    AppendMarked(t, line);
    DropWeekdayAndZone(t);
    Trim(t);
    if (!PassesColonTest(t)) return ReceivedFallback(reread, found);
    LocaliseMonthNamesIn(t);
    found.strategy = Strategy::Received;
    return true;
}

}  // namespace

bool ExtractSendDate(std::string_view excerpt, const ExcerptRereader& reread, SendDateText& found) {
    // Once "Received:" appears, the Date header is never consulted, even when every
    // Received-based step fails.
    if (excerpt.find(kReceived) != kNone) return FromReceived(excerpt, reread, found);
    const std::size_t p = excerpt.find(kDate);
    if (p == kNone) return false;
    DateTextFrom(Strategy::Date, excerpt, p, /*trim=*/true, found);
    return true;
}

std::optional<SendDateText> ExtractSendDate(std::string_view excerpt,
                                            const ExcerptRereader& reread) {
    SendDateText found{Strategy::Date, {}};
    if (!ExtractSendDate(excerpt, reread, found)) return std::nullopt;
    return found;
}

int LastPos(std::u16string_view pattern, std::u16string_view text) {
    if (pattern.empty() || text.empty()) return 0;
    const std::size_t found = text.rfind(pattern);
    // An occurrence starting beyond INT_MAX can't be given as an int and counts as none; no
    // excerpt comes near that length.
    if (found == View::npos || found >= static_cast<std::size_t>(INT_MAX)) return 0;
    return static_cast<int>(found) + 1;
}

std::u16string LocaliseMonthNames(std::u16string text) {
    LocaliseMonthNamesIn(text);
    return text;
}

}  // namespace solvane
