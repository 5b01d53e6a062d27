#include "engine/Rfc5322Date.h"

#include <algorithm>
#include <array>

#include "base/Text.h"
#include "engine/DateTimeValue.h"
#include "engine/HeaderBlock.h"

namespace solvane {
namespace {

using View = std::string_view;

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
constexpr char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(View a, View b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

// Index of `word` (lower case) in `names`, or -1.
template <std::size_t N>
int IndexIn(const std::array<View, N>& names, View word) {
    for (std::size_t i = 0; i < N; ++i) {
        if (EqualsIgnoringCase(word, names[i])) return static_cast<int>(i);
    }
    return -1;
}

constexpr std::array<View, 7> kDayNames = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<View, 12> kMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};

struct ZoneName {
    View name;
    int hours;  // offset from UTC
};
constexpr std::array<ZoneName, 10> kZoneNames = {{{"ut", 0},
                                                  {"gmt", 0},
                                                  {"est", -5},
                                                  {"edt", -4},
                                                  {"cst", -6},
                                                  {"cdt", -5},
                                                  {"mst", -7},
                                                  {"mdt", -6},
                                                  {"pst", -8},
                                                  {"pdt", -7}}};

// Reads a date-time front to back: its parts, and the blanks, line breaks and comments
// between them.
class Scanner {
  public:
    explicit Scanner(View text) : text_(text) {}

    [[nodiscard]] bool AtEnd() const { return at_ == text_.size(); }
    [[nodiscard]] bool AtLetter() const { return !AtEnd() && IsLetter(text_[at_]); }
    [[nodiscard]] bool AtDigit() const { return !AtEnd() && IsDigit(text_[at_]); }

    // Passes over blanks, line breaks and comments; false when a comment is left open.
    // `apart` tells whether anything stood there.
    bool Skip(bool& apart) {
        const std::size_t start = at_;
        while (!AtEnd()) {
            if (IsSpace(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '(') {
                if (!SkipComment()) return false;
            } else {
                break;
            }
        }
        apart = at_ > start;
        return true;
    }
    // Skip, and true only when something set the parts apart.
    bool SkipApart() {
        bool apart = false;
        return Skip(apart) && apart;
    }
    bool SkipAny() {
        bool apart = false;
        return Skip(apart);
    }

    bool Take(char c) {
        if (AtEnd() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // A run of letters (possibly empty).
    View Letters() {
        const std::size_t start = at_;
        while (AtLetter()) ++at_;
        return text_.substr(start, at_ - start);
    }
    // A run of `fewest` to `most` digits and its value; false for a shorter or longer run.
    bool Number(std::size_t fewest, std::size_t most, int& value, std::size_t* digits = nullptr) {
        const std::size_t start = at_;
        value = 0;
        while (AtDigit() && at_ - start <= most) value = value * 10 + (text_[at_++] - '0');
        const std::size_t count = at_ - start;
        if (digits != nullptr) *digits = count;
        return count >= fewest && count <= most;
    }

  private:
    // A comment from its "(" to its ")", nested ones and quoted characters inside.
    bool SkipComment() {
        int depth = 0;
        while (!AtEnd()) {
            const char c = text_[at_++];
            if (c == '\\') {
                if (AtEnd()) return false;
                ++at_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    View text_;
    std::size_t at_ = 0;
};

struct Parts : CivilDateTime {
    int zoneMinutes = 0;  // offset from UTC
};

// Two to four digits: 4 the year itself, from 1900 on; 3 counted from 1900; 2 for 1950-2049.
bool ReadYear(Scanner& s, int& year) {
    std::size_t digits = 0;
    if (!s.Number(2, 4, year, &digits)) return false;
    if (digits == 2) {
        year += year < 50 ? 2000 : 1900;
    } else if (digits == 3) {
        year += 1900;
    }
    return year >= 1900;
}

bool ReadDate(Scanner& s, Parts& p) {
    if (!s.SkipAny()) return false;
    if (s.AtLetter()) {
        if (IndexIn(kDayNames, s.Letters()) < 0 || !s.SkipAny() || !s.Take(',') || !s.SkipAny()) {
            return false;
        }
    }
    if (!s.Number(1, 2, p.day) || !s.SkipApart()) return false;
    p.month = IndexIn(kMonthNames, s.Letters()) + 1;
    if (p.month == 0 || !s.SkipApart()) return false;
    if (!ReadYear(s, p.year) || !s.SkipApart()) return false;
    return p.day >= 1 && p.day <= DaysInMonth(p.year, p.month);
}

bool ReadTime(Scanner& s, Parts& p) {
    if (!s.Number(1, 2, p.hour) || !s.SkipAny() || !s.Take(':') || !s.SkipAny() ||
        !s.Number(2, 2, p.minute)) {
        return false;
    }
    // The seconds are optional: look behind what follows the minutes for a colon.
    Scanner behind = s;
    if (behind.SkipAny() && behind.Take(':')) {
        if (!behind.SkipAny() || !behind.Number(2, 2, p.second)) return false;
        s = behind;
    }
    if (p.hour > 23 || p.minute > 59 || p.second > 60) return false;
    p.second = std::min(p.second, 59);
    return true;
}

// The zone, if any, and nothing behind it but blanks and comments.
bool ReadZone(Scanner& s, Parts& p) {
    bool apart = false;
    if (!s.Skip(apart)) return false;
    if (s.AtEnd()) return true;  // no zone: UTC
    if (!apart) return false;
    const bool east = s.Take('+');
    if (east || s.Take('-')) {
        int hhmm = 0;
        if (!s.Number(4, 4, hhmm) || hhmm % 100 > 59) return false;
        p.zoneMinutes = (east ? 1 : -1) * (hhmm / 100 * 60 + hhmm % 100);
    } else {
        const View name = s.Letters();
        const auto known =
            std::find_if(kZoneNames.begin(), kZoneNames.end(),
                         [&](const ZoneName& z) { return EqualsIgnoringCase(name, z.name); });
        if (known != kZoneNames.end()) {
            p.zoneMinutes = known->hours * 60;
        } else if (name.size() != 1 || Lower(name[0]) == 'j') {
            return false;  // military zones are the letters but J; they count as UTC
        }
    }
    return s.SkipAny() && s.AtEnd();
}

// A field's value as text: Windows-1252 characters, its line breaks taken out (unfolded),
// blanks at both ends dropped.
void AppendUnfolded(std::u16string& out, View value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    for (std::size_t br = value.find_first_of("\r\n"); br != View::npos;
         br = value.find_first_of("\r\n")) {
        AppendWindows1252(out, value.substr(0, br));
        value.remove_prefix(br + 1);
    }
    AppendWindows1252(out, value);
}

void TakeText(SendDateText& found, Strategy strategy, View value) {
    found.strategy = strategy;
    found.text.clear();
    AppendUnfolded(found.text, value);
}

// FindRfc5322Date, which takes the text into `found`. Without `found` only the finding counts,
// and the walk ends at the first Received field whose date parses: a Date field further down
// would give another moment but the same finding.
RfcFinding FindDate(HeaderFields fields, SendDateText* found, UtcSeconds& moment) {
    HeaderField field;
    std::optional<View> refusedDate;
    std::optional<View> received;  // the first Received field's date that parses
    // Only the fields named Date and Received count.
    while (fields.Next(field, "dr")) {
        if (!refusedDate && IsFieldName(field.name, "Date")) {
            if (const auto date = ParseRfc5322DateTime(field.value)) {
                moment = *date;
                if (found != nullptr) TakeText(*found, Strategy::RfcDate, field.value);
                return RfcFinding::Dated;
            }
            refusedDate = field.value;
        } else if (!received && IsFieldName(field.name, "Received")) {
            const std::size_t semicolon = field.value.rfind(';');
            if (semicolon == View::npos) continue;
            const View text = field.value.substr(semicolon + 1);
            if (const auto date = ParseRfc5322DateTime(text)) {
                moment = *date;
                if (found == nullptr) return RfcFinding::Dated;
                received = text;
            }
        }
    }
    if (received) {
        TakeText(*found, Strategy::RfcReceived, *received);
        return RfcFinding::Dated;
    }
    if (refusedDate) {
        if (found != nullptr) TakeText(*found, Strategy::RfcDate, *refusedDate);
        return RfcFinding::Refused;
    }
    return RfcFinding::None;
}

}  // namespace

std::optional<UtcSeconds> ParseRfc5322DateTime(std::string_view text) {
    Scanner s(text);
    Parts p;
    if (!ReadDate(s, p) || !ReadTime(s, p) || !ReadZone(s, p)) return std::nullopt;
    const std::int64_t days = DaysFromCivil(p.year, p.month, p.day) - kDaysTo1970;
    return days * 86'400 + (p.hour * 60LL + p.minute - p.zoneMinutes) * 60 + p.second;
}

RfcFinding FindRfc5322Date(std::string_view block, SendDateText& found, UtcSeconds& moment) {
    return FindDate(HeaderFields(block), &found, moment);
}

RfcFinding FindRfc5322Date(std::string_view block, const HeaderBuffer& read, SendDateText& found,
                           UtcSeconds& moment) {
    return FindDate(HeaderFields::Of(block, read), &found, moment);
}

bool Rfc5322RulesDate(std::string_view block, const HeaderBuffer& read) {
    UtcSeconds moment = 0;
    return FindDate(HeaderFields::Of(block, read), nullptr, moment) == RfcFinding::Dated;
}

}  // namespace solvane
