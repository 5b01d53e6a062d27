/*
 * Builds the German sentences a window shows for long work: progress, stopping, journal trouble,
 * the undo's question and result, Dovecot's caches and the report's failures. Callers pass counts,
 * paths and tallies and get a new string back; the functions here keep no state between calls, so
 * they need no order. ProgressText picks the wording for running work by kind. MessagesText and
 * NotSetBoxText arrange pieces that UndatedText, NotSetLines and LeftOutText have worded, while
 * small local helpers write numbers, progress lines and shortened path lists.
 */
#include "ui/shared/WorkTexts.h"

#include <string_view>

#include "base/Text.h"

namespace solvane::ui::texts {

namespace {

// Starts with its own blank because it is put directly behind the ellipsis of a progress text.
constexpr std::u16string_view kStopHint = u" (Esc oder „Abbrechen“ hält an)";

// Plain digits without grouping: 100000 becomes "100000", whatever the locale. They are ASCII, so
// FromAscii is enough to widen them.
std::u16string Decimal(std::size_t n) {
    return FromAscii(std::to_string(n));
}

// `running` has to bring its own colon and blank. CheckingText(3, 12) gives "Überprüfung läuft: 3
// von 12 Dateien …" and then the stop hint.
std::u16string OfTotal(std::u16string_view running, std::size_t done, std::size_t total) {
    return std::u16string(running) + Decimal(done) + u" von " + Decimal(total) + u" Dateien …" +
           std::u16string(kStopHint);
}

}  // namespace

std::u16string CollectingText(std::size_t found) {
    return u"Suche läuft: " + Decimal(found) + u" EML-Dateien gefunden …" +
           std::u16string(kStopHint);
}

std::u16string CheckingText(std::size_t done, std::size_t total) {
    return OfTotal(u"Überprüfung läuft: ", done, total);
}

std::u16string RestoringText(std::size_t done, std::size_t total) {
    return OfTotal(u"Wiederherstellung läuft: ", done, total);
}

std::u16string UndoingText(std::size_t done, std::size_t total) {
    return OfTotal(u"Rückgängig machen läuft: ", done, total);
}

std::u16string StoppingText() {
    return u"Wird abgebrochen …";
}

// A requested stop wins over the kind, so the counts vanish from the text while the work winds
// down. `total` is not used for a collection, which has no known end.
std::u16string ProgressText(WorkKind kind, bool stopping, std::size_t done, std::size_t total) {
    if (stopping) return StoppingText();
    switch (kind) {
        case WorkKind::Collection:
            return CollectingText(done);
        case WorkKind::Check:
            return CheckingText(done, total);
        case WorkKind::Undo:
            return UndoingText(done, total);
        // Leaves the switch for the return below it, so that every path returns a text. Without a
        // default label, compilers that check switches over enums can report a kind that was added
        // but not handled here.
        case WorkKind::Restore:
            break;
    }
    return RestoringText(done, total);
}

std::u16string CollectionStoppedTotalText(std::size_t found) {
    return u"Eml-Dateien bis zum Abbruch: " + Decimal(found);
}

std::u16string CollectionStoppedText() {
    return u"Suche abgebrochen: die Dateiliste ist unvollständig.";
}

std::u16string JournalNotStartedText(std::u16string_view journalFolder) {
    // Both variants are whole sentences with their full stop, since the common explanation follows
    // on a new line. An empty folder needs its own wording, as there is no path to name.
    const std::u16string where =
        journalFolder.empty()
            ? std::u16string(u"Für das Journal gibt es keinen Ort (kein Benutzerordner).")
            : u"Das Journal lässt sich nicht anlegen in " + std::u16string(journalFolder) +
                  u" (kein Platz oder keine Schreibrechte?).";
    return where +
           u"\nOhne Journal ließe sich das Wiederherstellen nicht rückgängig machen, "
           u"darum wurde es nicht begonnen. Es wurde keine Datei geändert.";
}

std::u16string JournalFolderRefusedText(std::u16string_view folder) {
    return u"Der Ordner " + std::u16string(folder) +
           u" der Journale gehört nicht Ihnen allein: er gehört einem anderen Benutzer, andere "
           u"dürfen darin schreiben, oder er ist eine fremde Verknüpfung.\nOhne Journal ließe "
           u"sich das Wiederherstellen nicht rückgängig machen, darum wurde es nicht begonnen. Es "
           u"wurde keine Datei geändert.";
}

std::u16string JournalBrokeText(std::u16string_view journalPath) {
    return u"Das Journal ließ sich nicht weiterschreiben; das Wiederherstellen wurde angehalten. "
           u"Die bis dahin gesetzten Dateien stehen im Journal " +
           std::u16string(journalPath);
}

std::u16string JournalUnreadableText(std::u16string_view journalPath) {
    return u"Das Journal lässt sich nicht lesen: " + std::u16string(journalPath);
}

std::u16string UndoQuestionText(std::u16string_view folder, std::u16string_view started,
                                std::size_t files) {
    return u"Das letzte Wiederherstellen rückgängig machen?\n\nOrdner: " + std::u16string(folder) +
           u"\nBegonnen: " + std::u16string(started) + u"\nDateien: " + Decimal(files) +
           u"\n\nJede dieser Dateien bekommt ihr früheres Änderungsdatum zurück, sofern sie "
           u"seither nicht geändert wurde.";
}

std::u16string UndoResultText(const UndoCounts& counts, bool stopped) {
    std::u16string text =
        stopped ? u"Rückgängig machen abgebrochen: bei " : u"Rückgängig gemacht: bei ";
    // This count is given even when it is 0, because the sentence is built on it; the others
    // appear only above 0. With 5 put back and 2 left alone: "Rückgängig gemacht: bei 5
    // EML-Dateien das frühere Datum wieder gesetzt, 2 seither geändert oder entfernt (belassen)."
    text += Decimal(counts.putBack) + u" EML-Dateien das frühere Datum wieder gesetzt";
    if (counts.alreadyBack > 0) text += u", " + Decimal(counts.alreadyBack) + u" hatten es schon";
    if (counts.leftAlone > 0) {
        text += u", " + Decimal(counts.leftAlone) + u" seither geändert oder entfernt (belassen)";
    }
    if (counts.notSet > 0) text += u", " + Decimal(counts.notSet) + u" nicht setzbar";
    return text + u".";
}

std::u16string MessagesText(const LeftOutTally& leftOut, const UndatedTally& undated,
                            const NotSetTally& notSet, std::u16string_view rfcHint) {
    std::vector<std::u16string> parts;
    std::u16string undatedText = UndatedText(undated);
    if (!rfcHint.empty()) {
        // "N Mails ohne Datum; nach RFC 5322 ..." goes on behind "N Mails ohne Datum (...)".
        const std::size_t rest = rfcHint.find(u"; ");
        // The hint is joined to the count only if there is a count to continue and the hint has a
        // "; " to cut at. Otherwise the whole hint is used, alone or two blanks behind the count.
        if (undatedText.empty() || rest == std::u16string_view::npos) {
            undatedText += (undatedText.empty() ? u"" : u"  ") + std::u16string(rfcHint);
        } else {
            // Relies on UndatedText ending in exactly one closing mark. `rest` points at the
            // semicolon, so the tail brings its own separator: "3 Mails ohne Datum (...)." becomes
            // "3 Mails ohne Datum (...); nach RFC 5322 ...".
            undatedText.pop_back();  // its full stop
            undatedText += rfcHint.substr(rest);
        }
    }
    if (!undatedText.empty()) parts.push_back(std::move(undatedText));
    if (const std::vector<std::u16string> lines = NotSetLines(notSet); !lines.empty()) {
        std::u16string text = lines.front();
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // The first line leads in and the others are its items: lines A, B and C become "A B,
            // C" before the full stop is added.
            text += (i == 1 ? u" " : u", ") + lines[i];
        }
        parts.push_back(text + u".");
    }
    if (std::u16string text = LeftOutText(leftOut); !text.empty()) parts.push_back(std::move(text));
    std::u16string text;
    // Only texts with content were put into `parts`, so the two blanks stand between messages and
    // never at either end. With no parts the result is empty.
    for (const std::u16string& part : parts) text += (text.empty() ? u"" : u"  ") + part;
    return text;
}

std::u16string NotSetBoxText(const NotSetTally& notSet) {
    std::u16string text;
    // The same lines as in MessagesText, but each on its own row and with no punctuation added.
    for (const std::u16string& line : NotSetLines(notSet)) {
        text += (text.empty() ? u"" : u"\n") + line;
    }
    return text;
}

std::u16string NotMarkedUndoneText(std::u16string_view journalPath) {
    return u"Das Journal ließ sich nicht als rückgängig gemacht markieren: " +
           std::u16string(journalPath);
}

std::u16string UndoLeftAloneLine(std::u16string_view path, bool missing) {
    return (missing ? u"Nicht mehr vorhanden: " : u"Seither geändert, nicht zurückgesetzt: ") +
           std::u16string(path);
}

std::u16string UndoNotSetLine(std::u16string_view path) {
    return u"Nicht zurückgesetzt: " + std::u16string(path);
}

namespace {

// The paths of a message, one a line, at most this many; the rest counted.
constexpr std::size_t kPathsShown = 10;

// Each entry brings its line break in front, so `text` should not end with one. Ten paths are all
// listed without a tail; twelve give ten and "… und 2 weitere".
void AppendPaths(std::u16string& text, const std::vector<std::u16string>& paths) {
    for (std::size_t i = 0; i < paths.size() && i < kPathsShown; ++i) text += u"\n" + paths[i];
    if (paths.size() > kPathsShown) {
        text += u"\n… und " + Decimal(paths.size() - kPathsShown) + u" weitere";
    }
}

}  // namespace

std::u16string CacheQuestionText(const std::vector<std::string>& caches) {
    std::u16string text =
        u"Dovecot zeigt die neuen Daten erst, wenn seine Datei dovecot.index.cache entfernt "
        u"ist; Dovecot legt sie danach selbst neu an. Sie liegt in " +
        Decimal(caches.size()) + (caches.size() == 1 ? u" Ordner:" : u" Ordnern:");
    // AppendPaths takes UTF-16 names, so all are widened first, although at most ten of them are
    // shown.
    std::vector<std::u16string> paths;
    paths.reserve(caches.size());
    for (const std::string& cache : caches) paths.push_back(WidenName(cache));
    AppendPaths(text, paths);
    return text + u"\n\nJetzt entfernen? (Das Rückgängigmachen entfernt sie wieder.)";
}

std::u16string CachesRemovedText(const std::vector<CacheRemoval>& removals) {
    std::vector<std::u16string> removed;
    std::vector<std::u16string> left;
    // Any outcome other than Removed counts as left. The removed ones are only counted in the
    // text, whereas the left ones are listed by path.
    for (const CacheRemoval& removal : removals) {
        (removal.outcome == CacheOutcome::Removed ? removed : left)
            .push_back(WidenName(removal.path));
    }
    std::u16string text = u"Dovecots Cache entfernt: " + Decimal(removed.size()) + u" Dateien.";
    if (!left.empty()) {
        text += u"\nNicht entfernt (keine Berechtigung, oder das Journal nahm es nicht auf):";
        AppendPaths(text, left);
    }
    return text;
}

std::u16string ReportIsMailText(std::u16string_view path) {
    return u"Der Bericht darf keine .eml-Datei sein: " + std::u16string(path);
}

std::u16string ReportNotWrittenText(std::u16string_view path) {
    return u"Der Bericht lässt sich nicht schreiben: " + std::u16string(path);
}

}  // namespace solvane::ui::texts
