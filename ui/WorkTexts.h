// The texts the window shows while long work runs and after it was stopped. (A stopped
// pass's result label comes from the pass itself: StoppedLabelText.)
#pragma once

#include <QString>
#include <cstddef>

namespace solvane::ui {

// How to stop, behind every progress text.
inline QString StopHint() {
    return QStringLiteral(" (Esc oder „Abbrechen“ hält an)");
}

inline QString CollectingText(std::size_t found) {
    return QStringLiteral("Suche läuft: %1 EML-Dateien gefunden …").arg(found) + StopHint();
}

inline QString CheckingText(std::size_t done, std::size_t total) {
    return QStringLiteral("Überprüfung läuft: %1 von %2 Dateien …").arg(done).arg(total) +
           StopHint();
}

inline QString RestoringText(std::size_t done, std::size_t total) {
    return QStringLiteral("Wiederherstellung läuft: %1 von %2 Dateien …").arg(done).arg(total) +
           StopHint();
}

// Once a stop was asked for, until the work has ended.
inline QString StoppingText() {
    return QStringLiteral("Wird abgebrochen …");
}

// A stopped collection: the total label and the result label.
inline QString CollectionStoppedTotalText(std::size_t found) {
    return QStringLiteral("Eml-Dateien bis zum Abbruch: %1").arg(found);
}
inline QString CollectionStoppedText() {
    return QStringLiteral("Suche abgebrochen: die Dateiliste ist unvollständig.");
}

}  // namespace solvane::ui
