/*
 * Turns what a pass or a folder collection counted into German sentences for the user. Each
 * tally's Add bumps a counter per reason, and its text method later walks a constant table, looks
 * up each row's counter and skips those at zero. The table therefore fixes both wording and order,
 * whatever the order of the enumerators. The two functions on file handles build their messages
 * from their arguments alone.
 */
#include "passes/Outcome.h"

#include <string_view>

namespace solvane {
namespace {

// std::to_string yields only narrow digits, so they are widened one by one; ASCII digits keep
// their values in UTF-16.
std::u16string Number(std::size_t n) {
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

struct UndatedText {
    NoDateReason reason;
    std::u16string_view text;
};
constexpr UndatedText kUndatedTexts[] = {
    {NoDateReason::NoDateText, u"kein Datum gefunden"},
    {NoDateReason::Refused, u"Datum nicht lesbar"},
    {NoDateReason::Unreadable, u"Datei nicht lesbar"},
};

// Every reason a date may stay unset, in the order the words name them.
struct ReasonText {
    os::SetResult reason;
    std::u16string_view text;
};
constexpr ReasonText kNotSetTexts[] = {
    {os::SetResult::NoPermission, u"keine Berechtigung"},
    {os::SetResult::ReadOnly, u"schreibgeschützt (Datei oder Dateisystem)"},
    {os::SetResult::Outside, u"außerhalb des gewählten Ordners"},
    {os::SetResult::TimeNotKept, u"das Dateisystem hat eine andere Zeit behalten"},
    {os::SetResult::TimeChangedPutBack,
     u"das Dateisystem hat eine andere Zeit gesetzt, die frühere ist wieder gesetzt"},
    {os::SetResult::TimeChanged,
     u"das Dateisystem hat eine andere Zeit gesetzt, die frühere ließ sich nicht wieder "
     u"setzen"},
    {os::SetResult::Vanished, u"verschwunden oder durch eine andere Datei ersetzt"},
    {os::SetResult::NoPackedForm, u"Mail-Datum außerhalb von 1980 bis 2099"},
    {os::SetResult::Failed, u"anderer Fehler"},
};

struct LeftOutText {
    LeftOutReason reason;
    std::u16string_view one;
    std::u16string_view many;
};
constexpr LeftOutText kLeftOutTexts[] = {
    {LeftOutReason::LineBreak, u"Name mit Zeilenumbruch", u"Namen mit Zeilenumbruch"},
    {LeftOutReason::PathTooLong, u"zu langer Pfad", u"zu lange Pfade"},
    {LeftOutReason::Unreadable, u"nicht lesbarer Ordner", u"nicht lesbare Ordner"},
};

// The enumerator's own value is the slot in counts_, so that array must reach past the largest
// value ever added.
template <typename Reason>
std::size_t IndexOf(Reason reason) {
    return static_cast<std::size_t>(reason);
}

}  // namespace

void UndatedTally::Add(NoDateReason reason) {
    ++counts_[IndexOf(reason)];
    ++total_;
}

// Two NoDateText and one Refused give "3 Mails ohne Datum (kein Datum gefunden: 2, Datum nicht
// lesbar: 1)."
std::u16string UndatedTally::Text() const {
    if (total_ == 0) return {};
    std::u16string reasons;
    for (const UndatedText& row : kUndatedTexts) {
        const std::size_t count = counts_[IndexOf(row.reason)];
        if (count == 0) continue;
        if (!reasons.empty()) reasons += u", ";
        reasons += std::u16string(row.text) + u": " + Number(count);
    }
    std::u16string text = Number(total_) + (total_ == 1 ? u" Mail" : u" Mails") + u" ohne Datum";
    // A reason without a table row still counts in total_; if no other occurred, the brackets are
    // dropped rather than left empty.
    if (!reasons.empty()) text += u" (" + reasons + u")";
    return text + u".";
}

void NotSetTally::Add(os::SetResult reason) {
    // Set means success, so it must not raise total_, which decides whether Lines gives anything.
    if (reason == os::SetResult::Set) return;
    ++counts_[IndexOf(reason)];
    ++total_;
}

std::vector<std::u16string> NotSetTally::Lines() const {
    if (total_ == 0) return {};
    std::vector<std::u16string> lines = {u"Bei " + Number(total_) +
                                         u" EML-Dateien ließ sich das Datum nicht setzen:"};
    for (const ReasonText& row : kNotSetTexts) {
        const std::size_t count = counts_[IndexOf(row.reason)];
        if (count > 0) lines.push_back(std::u16string(row.text) + u": " + Number(count));
    }
    return lines;
}

void LeftOutTally::Add(LeftOutReason reason) {
    ++counts_[IndexOf(reason)];
}

// With no total kept, empty parts mean nothing was left out. One LineBreak and three PathTooLong
// give "Nicht aufgenommen: 1 Name mit Zeilenumbruch, 3 zu lange Pfade."
std::u16string LeftOutTally::Text() const {
    std::u16string parts;
    for (const LeftOutText& row : kLeftOutTexts) {
        const std::size_t count = counts_[IndexOf(row.reason)];
        if (count == 0) continue;
        if (!parts.empty()) parts += u", ";
        parts += Number(count) + u' ' + std::u16string(count == 1 ? row.one : row.many);
    }
    if (parts.empty()) return {};
    return u"Nicht aufgenommen: " + parts + u".";
}

// The closing sentence holds only if the caller asks TooFewHandles before changing anything. With
// a limit of 20 and 4 spare, 16 are open, so least is 16 + 10 = 26.
std::u16string TooFewHandlesText(const HandleShortage& shortage) {
    return u"Der Prozess darf höchstens " + Number(shortage.limit) +
           u" Dateien zugleich offen halten (ulimit -n); ein Durchlauf braucht mindestens " +
           Number(shortage.least) + u". Es wurde keine Datei geändert.";
}

// Unlike TooFewHandlesText this doesn't say that no file was changed, since a pass may have set
// some before it ran out. Without a known limit the bracket is left out.
std::u16string OutOfHandlesText(std::optional<std::size_t> limit) {
    std::u16string text = u"Es ließen sich keine Dateien mehr öffnen";
    if (limit) text += u" (höchstens " + Number(*limit) + u" zugleich, ulimit -n)";
    return text + u"; der Durchlauf wurde angehalten.";
}

}  // namespace solvane
