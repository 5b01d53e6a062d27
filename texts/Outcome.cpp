/*
 * Turns the counters and tallies of a collection, a pass or an undo into German sentences. The
 * tables pair each reason with its words, and their row order is the order in which reasons are
 * printed. The functions that list reasons walk a table, skip those that did not occur and join or
 * collect the rest. Where there is nothing to report they return an empty result, so a caller can
 * test for that instead of looking at the counts.
 */
#include "texts/Outcome.h"

#include <string_view>

#include "os/File.h"

namespace solvane {
namespace {

// A whole number in decimal digits.
template <typename Whole>
std::u16string Number(Whole n) {
    // Decimal digits and the minus sign are ASCII, so widening each char by itself gives correct
    // UTF-16.
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

// A count with its thousands set apart by a no-break space: "6 041".
std::u16string Grouped(std::int64_t n) {
    std::u16string digits = Number(n);
    // Skips a minus sign, so that "-123" stays as it is and gets no space right after the sign.
    const std::size_t first = digits.front() == u'-' ? 1 : 0;
    // Works from the right, so an insertion never shifts the places still to come: 1234567 gets a
    // space at 4, then at 1, and stops with `at` at 1. The condition also keeps the unsigned `at`
    // from wrapping below zero.
    for (std::size_t at = digits.size(); at > first + 3; at -= 3) {
        digits.insert(at - 3, 1, u'\u00a0');
    }
    return digits;
}

// Files a restore set: summed in 64 bits, as two counters near their limit must not overflow.
std::int64_t SetCountOf(const PassCounters& counters) {
    // Each counter is widened before the addition; widening the sum would come too late.
    return std::int64_t{counters.SetCount} + std::int64_t{counters.SetCountFallback};
}

struct UndatedWords {
    NoDateReason reason;
    std::u16string_view text;
};
// A reason without a row here would still count in the total of UndatedText but would not be
// named, so a new NoDateReason needs a row.
constexpr UndatedWords kUndatedTexts[] = {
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

// Holds singular and plural because the count stands before the words: "1 zu langer Pfad", but "2
// zu lange Pfade".
struct LeftOutWords {
    LeftOutReason reason;
    std::u16string_view one;
    std::u16string_view many;
};
constexpr LeftOutWords kLeftOutTexts[] = {
    {LeftOutReason::LineBreak, u"Name mit Zeilenumbruch", u"Namen mit Zeilenumbruch"},
    {LeftOutReason::PathTooLong, u"zu langer Pfad", u"zu lange Pfade"},
    {LeftOutReason::Unreadable, u"nicht lesbarer Ordner", u"nicht lesbare Ordner"},
};

}  // namespace

std::u16string FolderLabelText(const ScannedFolder& scanned) {
    switch (scanned.walk) {
        case ScannedFolder::Walk::WithSubfolders:
            return u"Auch Unterordner von: " + scanned.folder;
        case ScannedFolder::Walk::Maildir:
            return u"Maildir-Ordner in: " + scanned.folder;
        case ScannedFolder::Walk::Alone:
            // Leaves the switch for the return below, so that each path through the function
            // yields a text.
            break;
    }
    return u"Ohne Unterordner: " + scanned.folder;
}

std::optional<std::u16string> FolderLabelText(const std::optional<ScannedFolder>& scanned) {
    if (!scanned) return std::nullopt;
    return FolderLabelText(*scanned);
}

std::u16string TotalLabelText(std::int32_t totalCount) {
    return u"EML-Dateien gesamt: " + Number(totalCount);
}

std::u16string ResultLabelText(PassKind pass, const PassCounters& counters) {
    if (pass == PassKind::Check) {
        // A check reports the files that differ, a restore the files it set. The colon after "Bei"
        // belongs only to the check's text and the trailing space only to the restore's.
        return u"Bei: " + Number(counters.DifferingCount) +
               u" EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.";
    }
    return u"Bei " + Number(SetCountOf(counters)) +
           u" EML-Dateien das original Mail-Sende-Datum gesetzt. ";
}

std::u16string StoppedLabelText(PassKind pass, const PassCounters& counters, std::size_t done,
                                std::size_t total) {
    // Both kinds of pass share this opening. A check stopped after 10 of 50 files with 3 differing
    // reads "Abgebrochen nach 10 von 50 Dateien: bei 3 EML-Dateien Unterschiede gefunden."
    std::u16string text =
        u"Abgebrochen nach " + Number(done) + u" von " + Number(total) + u" Dateien: bei ";
    if (pass == PassKind::Check) {
        return text + Number(counters.DifferingCount) + u" EML-Dateien Unterschiede gefunden.";
    }
    return text + Number(SetCountOf(counters)) + u" EML-Dateien das Datum gesetzt.";
}

std::u16string ResultLabelText(const PassOutcome& outcome) {
    // Asked first, since the counters of a stopped pass cover only the files it reached and the
    // plain label would not say so.
    if (outcome.Stopped()) {
        return StoppedLabelText(outcome.pass, outcome.counters, outcome.done, outcome.total);
    }
    return ResultLabelText(outcome.pass, outcome.counters);
}

std::u16string RfcHintText(const PassCounters& counters, std::u16string_view howToSwitch) {
    // Undated mails alone give no hint: if the other rules would date none of them, there is no
    // reason to switch.
    if (counters.RfcDatableCount <= 0) return {};
    // Two numbers steer the grammar separately: the undated count picks "Mail" or "Mails" and the
    // ending, the datable count the verb. With 5 undated and 1 datable it ends "ließe sich 1 davon
    // datieren."; with 1 and 1 the "davon" drops out.
    const bool oneUndated = counters.UndatedCount == 1;
    return Grouped(counters.UndatedCount) + (oneUndated ? u" Mail" : u" Mails") +
           u" ohne Datum; nach RFC 5322 (" + std::u16string(howToSwitch) +
           (counters.RfcDatableCount == 1 ? u") ließe sich " : u") ließen sich ") +
           Grouped(counters.RfcDatableCount) + (oneUndated ? u" datieren." : u" davon datieren.");
}

std::u16string UndatedText(const UndatedTally& undated) {
    if (undated.Total() == 0) return {};
    std::u16string reasons;
    for (const UndatedWords& row : kUndatedTexts) {
        const std::size_t count = undated.Count(row.reason);
        if (count == 0) continue;
        // The separator goes before each reason but the first, so skipped rows leave no stray
        // comma.
        if (!reasons.empty()) reasons += u", ";
        reasons += std::u16string(row.text) + u": " + Number(count);
    }
    const std::size_t total = undated.Total();
    std::u16string text = Number(total) + (total == 1 ? u" Mail" : u" Mails") + u" ohne Datum";
    // The brackets appear only if a row matched, so the sentence never shows an empty pair.
    if (!reasons.empty()) text += u" (" + reasons + u")";
    return text + u".";
}

std::vector<std::u16string> NotSetLines(const NotSetTally& notSet) {
    // Without this return the heading would stand alone with a count of 0.
    if (notSet.Total() == 0) return {};
    std::vector<std::u16string> lines = {u"Bei " + Number(notSet.Total()) +
                                         u" EML-Dateien ließ sich das Datum nicht setzen:"};
    for (const ReasonText& row : kNotSetTexts) {
        const std::size_t count = notSet.Count(row.reason);
        if (count > 0) lines.push_back(std::u16string(row.text) + u": " + Number(count));
    }
    return lines;
}

std::u16string LeftOutText(const LeftOutTally& leftOut) {
    std::u16string parts;
    for (const LeftOutWords& row : kLeftOutTexts) {
        const std::size_t count = leftOut.Count(row.reason);
        if (count == 0) continue;
        if (!parts.empty()) parts += u", ";
        // One overlong path and three unreadable folders give "1 zu langer Pfad, 3 nicht lesbare
        // Ordner".
        parts += Number(count) + u' ' + std::u16string(count == 1 ? row.one : row.many);
    }
    if (parts.empty()) return {};
    return u"Nicht aufgenommen: " + parts + u".";
}

std::u16string TooFewHandlesText(const HandleShortage& shortage) {
    // The last sentence promises that no file was changed, so this text fits only a run refused
    // before its first change.
    return u"Der Prozess darf höchstens " + Number(shortage.limit) +
           u" Dateien zugleich offen halten (ulimit -n); ein Durchlauf braucht mindestens " +
           Number(shortage.least) + u". Es wurde keine Datei geändert.";
}

std::u16string OutOfHandlesText(std::optional<std::size_t> limit) {
    std::u16string text = u"Es ließen sich keine Dateien mehr öffnen";
    // Without a known limit the bracket is left out and the sentence still reads whole. Unlike
    // TooFewHandlesText, it makes no promise about unchanged files, as the pass was already under
    // way.
    if (limit) text += u" (höchstens " + Number(*limit) + u" zugleich, ulimit -n)";
    return text + u"; der Durchlauf wurde angehalten.";
}

}  // namespace solvane
