/*
 * Turns each journal entry an undo has dealt with into a report row, a line for the window where
 * needed and a step of the progress count; the rows are written out on request.
 */
#include "ui/shared/JournalWork.h"

#include "base/Text.h"
#include "os/File.h"
#include "os/Time.h"
#include "passes/Journal.h"

namespace solvane::ui {

std::u16string LocalTimeText(os::UtcTime time) {
    return WidenName(LocalJournalTime(time));
}

bool UndoReport::Write(const std::string& path, ReportFormat format) const {
    ReportWriter writer;
    if (!writer.OpenUndo(path, format)) return false;
    for (const Row& row : rows_) writer.Add(row.entry, row.outcome, row.reason);
    return writer.Finish();
}

void WindowUndoHost::Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) {
    report_.Add(entry, outcome, reason);
    // An outcome not named here adds no line, but its row and its count stand.
    if (outcome == UndoOutcome::Changed || outcome == UndoOutcome::Missing) {
        shared_.lines.Add(
            texts::UndoLeftAloneLine(WidenName(entry.path), outcome == UndoOutcome::Missing));
    } else if (outcome == UndoOutcome::NotSet) {
        shared_.lines.Add(texts::UndoNotSetLine(WidenName(entry.path)));
    }
    // fetch_add gives the count before this entry, so the first entry probes with 0 + 1 = 1.
    const std::size_t done = shared_.done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (shared_.probe) shared_.probe(done);
}

}  // namespace solvane::ui
