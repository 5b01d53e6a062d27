// What the window does with the restore journals (passes/Journal.h): find the one an undo
// takes, name its start, and hear of each file an undo does on the worker thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "os/File.h"
#include "os/Time.h"
#include "passes/Journal.h"
#include "passes/Report.h"
#include "passes/Undo.h"
#include "ui/shared/Work.h"
#include "ui/shared/WorkTexts.h"

namespace solvane::ui {

// A time as the local time in force now, "2026-12-15 20:06:55".
[[nodiscard]] std::u16string LocalTimeText(os::UtcTime time);

// The report of an undo (passes/Report.h): what the undo did with each entry of its journal,
// in the journal's order, as far as it came. Filled on the worker's thread while the undo
// runs, read once it has ended.
class UndoReport final : public SavedReport {
  public:
    void Reserve(std::size_t entries) { rows_.reserve(entries); }
    void Add(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) {
        rows_.push_back({entry, outcome, reason});
    }
    [[nodiscard]] bool Write(const std::string& path, ReportFormat format) const override;

  private:
    struct Row {
        JournalEntry entry;
        UndoOutcome outcome;
        os::SetResult reason;
    };
    std::vector<Row> rows_;
};

// An undo's host on the worker's thread (RunUndo counts): hands a line for each file it left
// alone or could not set back to the window, notes each entry's row of the report, and stops
// when the window asks.
class WindowUndoHost final : public UndoHost {
  public:
    WindowUndoHost(WorkShared& shared, UndoReport& report) : shared_(shared), report_(report) {}
    void Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) override;
    bool StopRequested() override { return shared_.stop.load(std::memory_order_relaxed); }

  private:
    WorkShared& shared_;
    UndoReport& report_;
};

}  // namespace solvane::ui
