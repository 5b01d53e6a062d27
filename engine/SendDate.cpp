#include "engine/SendDate.h"

#include <algorithm>
#include <climits>

#include "engine/HeaderExcerpt.h"
#include "engine/Text.h"

namespace solvane {
namespace {

using Text = std::u16string;
using View = std::u16string_view;

constexpr View kReceived = u"Received:";
constexpr View kDate = u"Date: ";
constexpr View kFor = u"for ";
constexpr View kTabFor = u"#tab#for ";

// For the month patterns and the TAB, ASCII case folding is what an upper-casing in the
// Western code page does, and it never changes a letter outside ASCII.
bool EqualIgnoringAsciiCase(View a, View b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Searches over the excerpt. The string view's own find and rfind test one position after
// the other, and over up to 5000 characters per mail that was most of a pass. These test a
// block of characters for the pattern's first character without a branch per character,
// which the compiler turns into vector compares, and look closer only in a block that holds
// it. They find exactly what find and rfind find.
constexpr std::size_t kBlock = 16;

bool BlockHolds(const char16_t* block, char16_t c) {
    bool holds = false;
    for (std::size_t k = 0; k < kBlock; ++k) holds |= block[k] == c;
    return holds;
}

// First position at or after `pos` holding `c`.
std::size_t FindChar(View t, char16_t c, std::size_t pos) {
    std::size_t i = pos;
    while (i + kBlock <= t.size() && !BlockHolds(t.data() + i, c)) i += kBlock;
    for (; i < t.size(); ++i) {
        if (t[i] == c) return i;
    }
    return View::npos;
}

// Last position before `end` holding `c`.
std::size_t FindCharBefore(View t, char16_t c, std::size_t end) {
    std::size_t i = std::min(end, t.size());
    while (i >= kBlock && !BlockHolds(t.data() + i - kBlock, c)) i -= kBlock;
    while (i > 0) {
        if (t[--i] == c) return i;
    }
    return View::npos;
}

// As t.find(pattern) for a pattern that is not empty.
std::size_t FindFirst(View t, View pattern) {
    for (std::size_t i = FindChar(t, pattern[0], 0); i != View::npos;
         i = FindChar(t, pattern[0], i + 1)) {
        if (t.size() - i < pattern.size()) return View::npos;
        if (t.substr(i, pattern.size()) == pattern) return i;
    }
    return View::npos;
}

// As t.rfind(pattern) for a pattern that is not empty.
std::size_t FindLast(View t, View pattern) {
    if (pattern.size() > t.size()) return View::npos;
    for (std::size_t i = FindCharBefore(t, pattern[0], t.size() - pattern.size() + 1);
         i != View::npos; i = FindCharBefore(t, pattern[0], i)) {
        if (t.substr(i, pattern.size()) == pattern) return i;
    }
    return View::npos;
}

constexpr bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Every occurrence of `from`, case ignored, found left to right without overlap, becomes
// `to`. The scan goes on behind the occurrence in the original text, so inserted text is
// never looked at again; text between the occurrences keeps its case. The excerpt runs to
// 5000 characters and is scanned for every mail, so untouched runs are copied in one append
// and a position is given up at its first character that differs.
Text ReplaceIgnoringCase(View text, View from, View to) {
    if (from.empty()) return Text(text);
    Text result;
    result.reserve(text.size());
    std::size_t copied = 0;  // text before this position is in `result`
    auto replaceAt = [&](std::size_t at) {
        result.append(text.substr(copied, at - copied));
        result.append(to);
        copied = at + from.size();
    };
    if (from.size() == 1 && !IsAsciiLetter(from[0])) {
        // A TAB, say: folding leaves it as it is, so a plain search finds every occurrence.
        for (std::size_t q = FindChar(text, from[0], 0); q != View::npos;
             q = FindChar(text, from[0], copied)) {
            replaceAt(q);
        }
    } else {
        const char16_t first = FoldAscii(from[0]);
        for (std::size_t i = 0; i + from.size() <= text.size();) {
            if (FoldAscii(text[i]) == first &&
                EqualIgnoringAsciiCase(text.substr(i, from.size()), from)) {
                replaceAt(i);
                i = copied;
            } else {
                ++i;
            }
        }
    }
    result.append(text.substr(copied));
    return result;
}

// The characters the trim removes from both ends: the space separators, the control and
// format characters, and the bidirectional segment separators.
constexpr bool IsTrimmed(char16_t c) {
    return c <= 0x0020 || (c >= 0x007F && c <= 0x00A0) || c == 0x070F || c == 0x1680 ||
           (c >= 0x180B && c <= 0x180E) || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 ||
           (c >= 0x202A && c <= 0x202F) || (c >= 0x206A && c <= 0x206F) || c == 0x3000 ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

Text Trim(View t) {
    std::size_t first = 0;
    std::size_t last = t.size();
    while (first < last && IsTrimmed(t[first])) ++first;
    while (last > first && IsTrimmed(t[last - 1])) --last;
    return Text(t.substr(first, last - first));
}

// A line ends at its first LF; a CR directly in front of that LF belongs to the line end.
// Mails stored on Windows end their lines with CR LF, mails stored on Linux and macOS mostly
// with a bare LF. Cutting only at CR LF would leave the rest of a bare-LF excerpt behind the
// date, and the date text of such a mail would fail or be misread.
View LineFrom(View text, std::size_t start) {
    const View rest = text.substr(start);
    const std::size_t lf = FindChar(rest, u'\n', 0);
    if (lf == View::npos) return rest;
    const bool crBefore = lf > 0 && rest[lf - 1] == u'\r';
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

// The steps shared by all strategies: from `start` to the line end, weekday and "+" zone
// removed.
Text DateLineFrom(View text, std::size_t start) {
    Text t(LineFrom(text, start));
    DropThroughLastCommaBlank(t);
    CutAtPlus(t);
    return t;
}

// True when the last colon stands among the last four characters (or there is none and the
// text has at most three): the text then ends with a time such as '10:20:30' or '10:20'.
bool PassesColonTest(View t) {
    const std::size_t colon = t.rfind(u':');
    const std::size_t c = colon == View::npos ? 0 : colon + 1;
    return c + 3 >= t.size();
}

std::optional<SendDateText> ReceivedFallback(View path, const ExcerptReader& reread) {
    const Text excerpt = reread ? reread(path) : Text();
    if (excerpt.find(kReceived) == Text::npos) return std::nullopt;
    const std::size_t p = excerpt.find(kFor);
    if (p == Text::npos) return std::nullopt;
    // No trim here: a blank before the line end stays in the text.
    return SendDateText{Strategy::ReceivedFallback, LocaliseMonthNames(DateLineFrom(excerpt, p))};
}

std::optional<SendDateText> FromReceived(View path, View excerpt, const ExcerptReader& reread) {
    // Each server puts its Received header on top, so the lowest TAB-indented "for " clause,
    // '<recipient>; <date>', is the earliest hop: the one closest to the sending.
    const Text marked = ReplaceIgnoringCase(excerpt, u"\t", u"#tab#");
    const std::size_t p = FindLast(marked, kTabFor);
    if (p == Text::npos) return ReceivedFallback(path, reread);
    const Text t = Trim(DateLineFrom(marked, p));
    if (!PassesColonTest(t)) return ReceivedFallback(path, reread);
    return SendDateText{Strategy::Received, LocaliseMonthNames(t)};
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
    Text t = ReplaceIgnoringCase(text, u"Mar", u"M\u00e4r");
    t = ReplaceIgnoringCase(t, u"May", u"Mai");
    t = ReplaceIgnoringCase(t, u"Oct", u"Okt");
    return ReplaceIgnoringCase(t, u"Dec", u"Dez");
}

std::optional<SendDateText> ExtractSendDate(std::u16string_view path, std::u16string_view excerpt) {
    return ExtractSendDate(path, excerpt,
                           [](std::u16string_view p) { return Textdatei_AnfangsTeil_Einlesen(p); });
}

std::optional<SendDateText> ExtractSendDate(std::u16string_view path, std::u16string_view excerpt,
                                            const ExcerptReader& reread) {
    // Once "Received:" appears, the Date header is never consulted, even when every
    // Received-based step fails.
    if (FindFirst(excerpt, kReceived) != View::npos) return FromReceived(path, excerpt, reread);
    const std::size_t p = FindFirst(excerpt, kDate);
    if (p == View::npos) return std::nullopt;
    return SendDateText{Strategy::Date, LocaliseMonthNames(Trim(DateLineFrom(excerpt, p)))};
}

}  // namespace solvane
