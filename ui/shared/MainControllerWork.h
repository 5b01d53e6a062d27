// One piece of long work of the main window while it runs: what it took from the window and
// what its worker shares with the window. Only the controller's own files see it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "passes/DovecotCache.h"
#include "passes/Journal.h"
#include "ui/shared/JournalWork.h"
#include "ui/shared/MainController.h"

namespace solvane::ui {

struct MainController::Work {
    explicit Work(WorkKind k) : kind(k) {}

    WorkKind kind;
    WorkShared shared;
    List list = List::Files;           // the list the worker's lines go into
    std::u16string resultLabelBefore;  // the result label shows the progress meanwhile
    bool stopping = false;

    // A collection: the folder and the answer to the sub-folder question, the target on the
    // worker's side and the folder it scanned. A pass: the folder last chosen, the only
    // one whose files a restore changes.
    std::u16string folder;
    bool recurse = false;
    bool maildir = false;  // the mails of Maildir folders (see CollectMaildirFiles)
    std::unique_ptr<HandoverTarget> target;
    std::optional<ScannedFolder> scanned;

    // A pass: the file list is read a slice at a time first, then the worker runs.
    std::unique_ptr<ListReader> reader;
    LineBlock fileLines;
    std::int32_t threshold = 0;
    DateRules rules = DateRules::Classic;  // as the menu "Optionen" stood when it started
    std::unique_ptr<HandoverHost> host;
    PassCounters counters;
    PassOutcome outcome;  // what the pass returned
    std::unique_ptr<PassReport> report;
    SetMaildirFolders setFolders;  // a Maildir restore: the folders it set mails in

    // A restore's journal, or an undo's own; what an undo puts back.
    std::unique_ptr<JournalWriter> journal;
    std::optional<UndoPlan> undoing;
    std::unique_ptr<UndoReport> undoReport;
    std::unique_ptr<WindowUndoHost> undoHost;
    UndoRun undoRun;

    Clock::time_point lastProgress;
    std::optional<Clock::time_point> lastListPaint;
    std::u16string progressShown;

    // Last, so that it is destroyed first: the worker must have ended before what it uses.
    WorkerThread thread;
};

}  // namespace solvane::ui
