/*
 * Counts outcomes by reason and turns the counts into German closing messages. Add uses the
 * reason's numeric value as an array index, while Text walks a fixed table, so the output follows
 * the table's order and not that of the calls. A reason without a table row would be counted but
 * not named.
 */
#include "cli/Summary.h"

#include <string_view>

namespace solvane {
namespace {

// Every reason a date may stay unset, in the order the summary names them.
struct ReasonText {
    os::SetResult reason;
    std::string_view text;
};
constexpr ReasonText kNotSetTexts[] = {
    {os::SetResult::NoPermission, "keine Berechtigung"},
    {os::SetResult::ReadOnly, "schreibgeschützt (Datei oder Dateisystem)"},
    {os::SetResult::Outside, "außerhalb des gewählten Ordners"},
    {os::SetResult::TimeNotKept, "das Dateisystem hat eine andere Zeit behalten"},
    {os::SetResult::Vanished, "verschwunden oder durch eine andere Datei ersetzt"},
    {os::SetResult::NoPackedForm, "Mail-Datum außerhalb von 1980 bis 2099"},
    {os::SetResult::Failed, "anderer Fehler"},
};

struct LeftOutText {
    LeftOutReason reason;
    std::string_view one;
    std::string_view many;
};
constexpr LeftOutText kLeftOutTexts[] = {
    {LeftOutReason::LineBreak, "Name mit Zeilenumbruch", "Namen mit Zeilenumbruch"},
    {LeftOutReason::PathTooLong, "zu langer Pfad", "zu lange Pfade"},
    {LeftOutReason::Unreadable, "nicht lesbarer Ordner", "nicht lesbare Ordner"},
};

// The array is sized from Failed, so Failed must stay the highest value to keep this index in
// range.
std::size_t IndexOf(os::SetResult reason) {
    return static_cast<std::size_t>(reason);
}

// LeftOutTally has three counters and operator[] checks nothing, so the values must stay below 3.
std::size_t IndexOf(LeftOutReason reason) {
    return static_cast<std::size_t>(reason);
}

}  // namespace

void NotSetTally::Add(os::SetResult reason) {
    // Success must not raise total_, which decides whether Text says anything.
    if (reason == os::SetResult::Set) return;
    ++counts_[IndexOf(reason)];
    ++total_;
}

std::string NotSetTally::Text() const {
    if (total_ == 0) return {};
    std::string text = "solvane-cli: Bei " + std::to_string(total_) +
                       " EML-Dateien ließ sich das Datum nicht setzen:\n";
    for (const ReasonText& row : kNotSetTexts) {
        const std::size_t count = counts_[IndexOf(row.reason)];
        if (count > 0) text += "  " + std::string(row.text) + ": " + std::to_string(count) + '\n';
    }
    return text;
}

void LeftOutTally::Add(LeftOutReason reason) {
    ++counts_[IndexOf(reason)];
}

std::string LeftOutTally::Text() const {
    std::string parts;
    for (const LeftOutText& row : kLeftOutTexts) {
        const std::size_t count = counts_[IndexOf(row.reason)];
        if (count == 0) continue;
        if (!parts.empty()) parts += ", ";
        // One line break and two long paths give "1 Name mit Zeilenumbruch, 2 zu lange Pfade".
        parts += std::to_string(count) + ' ' + std::string(count == 1 ? row.one : row.many);
    }
    if (parts.empty()) return {};
    return "solvane-cli: Nicht aufgenommen: " + parts + ".\n";
}

}  // namespace solvane
