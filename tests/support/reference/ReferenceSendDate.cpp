/*
 * Finds the date text of a mail excerpt and tells which of three rules found it. An excerpt with
 * "Received:" is searched for the last tab followed by "for "; if there is none, or too much text
 * follows the time, Fallback asks `reread` for a fresh text and searches that. Other excerpts use
 * their first "Date: ". Each rule copies the text from its marker, cuts it at the line end, drops
 * what precedes the date, cuts at "+" and lets Localise put in the German month names. Positions
 * are 1-based, with 0 for not found.
 */
#include "tests/support/reference/ReferenceSendDate.h"

#include <algorithm>

namespace solvane::testing {
namespace {

using Text = std::u16string;

// 1-based position of the first / last occurrence; 0 for none or an empty side.
std::size_t Pos(std::u16string_view pattern, std::u16string_view text) {
    if (pattern.empty() || text.empty()) return 0;
    const std::size_t at = text.find(pattern);
    return at == Text::npos ? 0 : at + 1;
}

std::size_t LastPosition(std::u16string_view pattern, std::u16string_view text) {
    if (pattern.empty() || text.empty()) return 0;
    const std::size_t at = text.rfind(pattern);
    return at == Text::npos ? 0 : at + 1;
}

// `p` must be at least 1: with 0, p - 1 wraps around and the whole text is erased. The callers
// return before that.
void RestFrom(Text& t, std::size_t p) {
    t.erase(0, p - 1);
}

// Lines end at a LF, with a CR in front of it taken along.
void CutAtLineEnd(Text& t) {
    const std::size_t lf = Pos(u"\n", t);
    if (lf == 0) return;
    t.resize(lf - 1);
    if (!t.empty() && t.back() == u'\r') t.pop_back();
}

// Position plus one covers both the comma and the blank: in "Tue, 15 Mar" the position is 4, so 5
// characters go and "15 Mar" stays. With no match the sum is 1.
void DropThroughLastCommaBlank(Text& t) {
    t.erase(0, std::min(LastPosition(u", ", t) + 1, t.size()));
}

void CutAt(Text& t, std::u16string_view pattern) {
    const std::size_t p = Pos(pattern, t);
    if (p > 0) t.resize(p - 1);
}

bool Trimmed(char16_t c) {
    const std::pair<char16_t, char16_t> ranges[] = {
        {0x0000, 0x0020}, {0x007F, 0x00A0}, {0x070F, 0x070F}, {0x1680, 0x1680},
        {0x180B, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x2028}, {0x202A, 0x202F},
        {0x206A, 0x206F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}};
    for (const auto& [from, to] : ranges) {
        if (c >= from && c <= to) return true;
    }
    return false;
}

void Trim(Text& t) {
    while (!t.empty() && Trimmed(t.back())) t.pop_back();
    while (!t.empty() && Trimmed(t.front())) t.erase(0, 1);
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

Text Upper(std::u16string_view t) {
    Text u(t);
    for (char16_t& c : u) c = Upper(c);
    return u;
}

// Occurrences found in the upper-cased text, left to right without overlap, replaced in the
// original; the replacement has the pattern's length.
void ReplaceIgnoringCase(Text& t, std::u16string_view from, std::u16string_view to) {
    const Text upperText = Upper(t);
    const Text upperFrom = Upper(from);
    Text out;
    std::size_t i = 0;
    while (i < t.size()) {
        // Near the end compare() sees fewer characters than the pattern has and reports a
        // mismatch, so no bounds check is needed.
        if (upperText.compare(i, upperFrom.size(), upperFrom) == 0) {
            out += to;
            i += from.size();
        } else {
            out += t[i++];
        }
    }
    t = out;
}

// Any case matches, but the replacement has one fixed spelling: "15 MAR 2005" becomes "15 Mär
// 2005".
void Localise(Text& t) {
    ReplaceIgnoringCase(t, u"Mar", u"M\u00e4r");
    ReplaceIgnoringCase(t, u"May", u"Mai");
    ReplaceIgnoringCase(t, u"Oct", u"Okt");
    ReplaceIgnoringCase(t, u"Dec", u"Dez");
}

// Takes the first "for ", with or without a tab, and does not trim: "for <a>; Wed, 16 Mar 2005
// 11:00:00 +0100" gives "16 Mär 2005 11:00:00 " with the blank at its end.
std::optional<SendDateText> Fallback(const TextRereader& reread) {
    Text t = reread ? reread() : Text();
    if (Pos(u"Received:", t) == 0) return std::nullopt;
    const std::size_t p = Pos(u"for ", t);
    if (p == 0) return std::nullopt;
    RestFrom(t, p);
    CutAtLineEnd(t);
    DropThroughLastCommaBlank(t);
    CutAt(t, u"+");
    Localise(t);
    return SendDateText{Strategy::ReceivedFallback, t};
}

}  // namespace

std::optional<SendDateText> ReferenceSendDate(std::u16string_view excerpt,
                                              const TextRereader& reread) {
    if (Pos(u"Received:", excerpt) > 0) {
        Text t;
        for (const char16_t c : excerpt) {
            if (c == u'\t') {
                t += u"#tab#";
            } else {
                t += c;
            }
        }
        const std::size_t p = LastPosition(u"#tab#for ", t);
        if (p == 0) return Fallback(reread);
        RestFrom(t, p);
        CutAtLineEnd(t);
        DropThroughLastCommaBlank(t);
        CutAt(t, u"+");
        Trim(t);
        const std::size_t c = LastPosition(u":", t);
        // At most three characters may follow the last colon. "16 Mar 2005 11:00:00" has its colon
        // at 18 and a size of 20, so it passes; with " -0500" behind it the size is 26 and the
        // fallback decides.
        if (c + 3 < t.size()) return Fallback(reread);
        Localise(t);
        return SendDateText{Strategy::Received, t};
    }
    const std::size_t p = Pos(u"Date: ", excerpt);
    if (p == 0) return std::nullopt;
    Text t(excerpt);
    RestFrom(t, p);
    CutAtLineEnd(t);
    DropThroughLastCommaBlank(t);
    CutAt(t, u"+");
    // Removes the blank left in front of the "+"; unlike the Received rule, no length check
    // follows, so a "-0500" stays in the text.
    Trim(t);
    Localise(t);
    return SendDateText{Strategy::Date, t};
}

}  // namespace solvane::testing
