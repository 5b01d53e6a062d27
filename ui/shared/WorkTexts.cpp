#include "ui/shared/WorkTexts.h"

#include <string_view>

#include "engine/Text.h"

namespace solvane::ui::texts {

namespace {

constexpr std::u16string_view kStopHint = u" (Esc oder „Abbrechen“ hält an)";

std::u16string Decimal(std::size_t n) {
    return FromAscii(std::to_string(n));
}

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

std::u16string StoppingText() {
    return u"Wird abgebrochen …";
}

std::u16string ProgressText(WorkKind kind, bool stopping, std::size_t done, std::size_t total) {
    if (stopping) return StoppingText();
    switch (kind) {
        case WorkKind::Collection:
            return CollectingText(done);
        case WorkKind::Check:
            return CheckingText(done, total);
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

}  // namespace solvane::ui::texts
