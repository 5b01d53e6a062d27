/*
 * Widens a journal's local time for display and, as an undo reports each file, counts its outcome,
 * queues a line for those not put back and advances the shared progress.
 */
#include "ui/shared/JournalWork.h"

#include "engine/Text.h"
#include "passes/Journal.h"

namespace solvane::ui {

std::u16string LocalTimeText(os::UtcTime time) {
    return WidenName(LocalJournalTime(time));
}

void UndoTally::Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult /*reason*/) {
    switch (outcome) {
        case UndoOutcome::PutBack:
            ++counts.putBack;
            break;
        case UndoOutcome::AlreadyBack:
            ++counts.alreadyBack;
            break;
        // Both share one count; only the line's text tells them apart.
        case UndoOutcome::Changed:
        case UndoOutcome::Missing:
            ++counts.leftAlone;
            shared_.lines.Add(
                texts::UndoLeftAloneLine(WidenName(entry.path), outcome == UndoOutcome::Missing));
            break;
        case UndoOutcome::NotSet:
            ++counts.notSet;
            shared_.lines.Add(texts::UndoNotSetLine(WidenName(entry.path)));
            break;
    }
    // fetch_add returns the old value, so the first file gives 0 + 1 = 1.
    const std::size_t done = shared_.done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (shared_.probe) shared_.probe(done);
}

}  // namespace solvane::ui
