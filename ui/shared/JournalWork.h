// What the window does with the restore journals (passes/Journal.h): find the one an undo
// takes, name its start, and hear of each file an undo does on the worker thread.
#pragma once

#include <cstddef>
#include <string>

#include "os/Os.h"
#include "passes/Undo.h"
#include "ui/shared/Work.h"
#include "ui/shared/WorkTexts.h"

namespace solvane::ui {

// A time as the local time in force now, "2026-12-15 20:06:55".
[[nodiscard]] std::u16string LocalTimeText(os::UtcTime time);

// An undo's host on the worker's thread (RunUndo counts): hands a line for each file it left
// alone or could not set back to the window, and stops when the window asks.
class WindowUndoHost final : public UndoHost {
  public:
    explicit WindowUndoHost(WorkShared& shared) : shared_(shared) {}
    void Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) override;
    bool StopRequested() override { return shared_.stop.load(std::memory_order_relaxed); }

  private:
    WorkShared& shared_;
};

}  // namespace solvane::ui
