#include "engine/MailDate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "os/File.h"

namespace solvane {
namespace {

using View = std::u16string_view;

constexpr bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
constexpr bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
constexpr bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Lower case for the letters of the German month names: ASCII and the umlaut of "März".
constexpr char16_t FoldMonthLetter(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
    if (c == u'\u00c4') return u'\u00e4';
    return c;
}

View StripBlanks(View t) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}

// The blank-separated words of a date text: up to kMostTokens, and whether more follow.
constexpr std::size_t kMostTokens = 5;
struct Tokens {
    std::array<View, kMostTokens> words;
    std::size_t count = 0;
    bool more = false;
    [[nodiscard]] View operator[](std::size_t i) const { return words[i]; }
    [[nodiscard]] std::size_t size() const { return count; }
};

Tokens SplitAtBlanks(View t) {
    Tokens tokens;
    while (!t.empty()) {
        if (tokens.count == kMostTokens) {
            tokens.more = true;
            break;
        }
        std::size_t end = 0;
        while (end < t.size() && !IsBlank(t[end])) ++end;
        tokens.words[tokens.count++] = t.substr(0, end);
        t.remove_prefix(end);
        t = StripBlanks(t);
    }
    return tokens;
}

// The value of a token made only of `minDigits` to `maxDigits` ASCII digits.
std::optional<int> Number(View token, std::size_t minDigits, std::size_t maxDigits) {
    if (token.size() < minDigits || token.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (const char16_t c : token) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<int> Month(View token) {
    static constexpr std::array<View, 12> kAbbreviations = {u"jan", u"feb", u"m\u00e4r", u"apr",
                                                            u"mai", u"jun", u"jul",      u"aug",
                                                            u"sep", u"okt", u"nov",      u"dez"};
    static constexpr std::array<View, 12> kNames = {
        u"januar", u"februar", u"m\u00e4rz", u"april",   u"mai",      u"juni",
        u"juli",   u"august",  u"september", u"oktober", u"november", u"dezember"};
    // Room for the longest name: a longer word is no month.
    static constexpr std::size_t kLongest =
        std::max_element(kNames.begin(), kNames.end(), [](View a, View b) {
            return a.size() < b.size();
        })->size();
    std::array<char16_t, kLongest> buffer{};
    if (token.size() > buffer.size()) return std::nullopt;
    std::transform(token.begin(), token.end(), buffer.begin(), FoldMonthLetter);
    const View folded(buffer.data(), token.size());
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (folded == kAbbreviations[i] || folded == kNames[i]) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

// Four digits are the year itself; two digits stand for 1950-2049.
std::optional<int> Year(View token) {
    if (token.size() == 4) {
        const auto year = Number(token, 4, 4);
        if (!year || *year < 1000) return std::nullopt;
        return year;
    }
    const auto shortYear = Number(token, 2, 2);
    if (!shortYear) return std::nullopt;
    return *shortYear < 50 ? 2000 + *shortYear : 1900 + *shortYear;
}

// H:MM or H:MM:SS, hours of one or two digits.
bool ReadTime(View token, CivilDateTime& t) {
    const std::size_t colon = token.find(u':');
    if (colon == View::npos) return false;
    const auto hour = Number(token.substr(0, colon), 1, 2);
    View rest = token.substr(colon + 1);
    const auto minute = Number(rest.substr(0, 2), 2, 2);
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    std::optional<int> second = 0;
    if (!rest.empty()) {
        if (rest.front() != u':') return false;
        second = Number(rest.substr(1), 2, 2);
    }
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return false;
    t.hour = *hour;
    t.minute = *minute;
    t.second = *second;
    return true;
}

// A numeric zone such as '-0500' or a name of up to five letters such as 'GMT'.
bool IsZone(View token) {
    if (token.size() == 5 && (token[0] == u'+' || token[0] == u'-')) {
        return Number(token.substr(1), 4, 4).has_value();
    }
    if (token.empty() || token.size() > 5) return false;
    for (const char16_t c : token) {
        if (!IsAsciiLetter(c)) return false;
    }
    return true;
}

// Removes one trailing comment '(...)' that is set off by a blank or TAB and holds no other
// parenthesis. False when the text ends with ')' but holds no such comment.
bool StripComment(View& t) {
    if (t.empty() || t.back() != u')') return true;
    const std::size_t open = t.rfind(u'(');
    if (open == View::npos || open == 0 || !IsBlank(t[open - 1])) return false;
    const View inner = t.substr(open + 1, t.size() - open - 2);
    if (inner.find_first_of(u"()") != View::npos) return false;
    t = StripBlanks(t.substr(0, open));
    return true;
}

// The time and zone behind the year, both optional, in this order.
bool ReadTimeAndZone(const Tokens& tokens, CivilDateTime& t) {
    std::size_t next = 3;
    if (next < tokens.size() && ReadTime(tokens[next], t)) ++next;
    if (next < tokens.size() && IsZone(tokens[next])) ++next;
    return next == tokens.size();
}

}  // namespace

std::optional<DateTimeValue> ParseMailDate(std::u16string_view text) {
    View t = StripBlanks(text);
    if (!StripComment(t)) return std::nullopt;
    const Tokens tokens = SplitAtBlanks(t);
    if (tokens.size() < 3 || tokens.more) return std::nullopt;
    const auto day = Number(tokens[0], 1, 2);
    const auto month = Month(tokens[1]);
    const auto year = Year(tokens[2]);
    if (!day || !month || !year) return std::nullopt;
    if (*day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
    CivilDateTime civil;
    civil.year = *year;
    civil.month = *month;
    civil.day = *day;
    civil.hour = civil.minute = civil.second = 0;
    if (!ReadTimeAndZone(tokens, civil)) return std::nullopt;
    return EncodeDateTime(civil);
}

std::int32_t DayDifference(DateTimeValue fileDate, DateTimeValue mailDate) {
    // Halves go to the even neighbour under the default rounding mode. Values beyond the
    // int32 range are clamped; a difference that is no number at all (never made by the
    // program's own dates) counts as no difference.
    const double days = std::nearbyint(fileDate - mailDate);
    if (std::isnan(days)) return 0;
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (days <= static_cast<double>(kMin)) return kMin;
    if (days >= static_cast<double>(kMax)) return kMax;
    return static_cast<std::int32_t>(days);
}

void FindMailDate(const os::File& file, std::string_view excerpt, ExcerptBuffer& again,
                  MailDateFinding& found) {
    found.dated = ExtractSendDate(
        excerpt, [&file, &again] { return Textdatei_AnfangsTeil_Einlesen(file, again); },
        found.sendDate);
    found.mailDate.reset();
    found.mailMoment.reset();
    found.rfcWouldDate = false;
    if (found.dated) found.mailDate = ParseMailDate(found.sendDate.text);
    if (found.mailDate) {
        found.reason = NoDateReason::None;
    } else if (!file.IsOpen()) {
        found.reason = NoDateReason::Unreadable;
    } else {
        found.reason = found.dated ? NoDateReason::Refused : NoDateReason::NoDateText;
    }
}

namespace {

// The excerpt of the open mail file `file` whose header block was just read into `buffers`:
// taken from the header's bytes when they hold all of its 5000, else read.
std::string_view ExcerptBehindHeader(const os::File& file, MailDateBuffers& buffers) {
    if (buffers.header.filled < kExcerptLimit) {
        return Textdatei_AnfangsTeil_Einlesen(file, buffers.first);
    }
    std::copy_n(buffers.header.bytes.begin(), kExcerptLimit, buffers.first.begin());
    return KeepExcerptBytes(buffers.first);
}

}  // namespace

std::string_view ReadMailStart(const os::File& file, DateRules rules, MailDateBuffers& buffers) {
    if (rules == DateRules::Rfc5322) return ReadHeaderBlock(file, buffers.header);
    return Textdatei_AnfangsTeil_Einlesen(file, buffers.first);
}

void FindMailDate(const os::File& file, std::string_view start, DateRules rules, SecondLook look,
                  MailDateBuffers& buffers, MailDateFinding& found) {
    if (rules == DateRules::Classic) {
        FindMailDate(file, start, buffers.again, found);
        if (look == SecondLook::AtUndated && !found.mailDate && file.IsOpen()) {
            // An excerpt of all 5000 bytes dropped no zero byte: it is the file's start as it
            // stands, and the header's first read need not read it again.
            const std::string_view known = start.size() == kExcerptLimit ? start : "";
            found.rfcWouldDate =
                Rfc5322RulesDate(ReadHeaderBlock(file, buffers.header, known), buffers.header);
        }
        return;
    }
    UtcSeconds moment = 0;
    const RfcFinding rfc = FindRfc5322Date(start, buffers.header, found.sendDate, moment);
    if (rfc == RfcFinding::Dated) {
        found.dated = true;
        found.mailDate.reset();
        found.mailMoment = moment;
        found.reason = NoDateReason::None;
        found.rfcWouldDate = false;
        return;
    }
    // The refused Date text, kept aside while the classic rules look: it is what the finding
    // shows when they find no date either.
    if (rfc == RfcFinding::Refused) std::swap(buffers.look, found.sendDate);
    FindMailDate(file, ExcerptBehindHeader(file, buffers), buffers.again, found);
    if (rfc == RfcFinding::Refused && !found.mailDate) {
        std::swap(buffers.look, found.sendDate);
        found.dated = true;
        found.reason = NoDateReason::Refused;
    }
}

void ReadMailDate(const os::File& file, DateRules rules, SecondLook look, MailDateBuffers& buffers,
                  MailDateFinding& found) {
    FindMailDate(file, ReadMailStart(file, rules, buffers), rules, look, buffers, found);
}

}  // namespace solvane
