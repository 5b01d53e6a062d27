// Putting back the modification times a restore journal recorded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "os/File.h"
#include "passes/Journal.h"
#include "passes/Tallies.h"

namespace solvane {

enum class UndoOutcome {
    PutBack,      // the file had the time the pass set and has its time before again
    AlreadyBack,  // the file has its time before already (never set, or undone before)
    Changed,      // its time is neither: changed since, or another file under the name
    Missing,      // no regular file under the name any more
    NotSet,       // it had the time the pass set, but setting it back failed
};

// What an undo needs of its owner.
class UndoHost {
  public:
    virtual ~UndoHost() = default;
    // Each entry of the journal, in the journal's order, with what became of it; `reason`
    // says why for NotSet.
    virtual void Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) = 0;
    // Asked after each batch of files: true stops the undo there. Never true by default.
    virtual bool StopRequested() { return false; }
};

// OutOfHandles: a file could not be opened for want of descriptors, after waits (see
// os::kMostWaitsForHandles); the undo stopped before it, having set the files before it.
enum class UndoEnd { Done, Stopped, JournalFailed, OutOfHandles };

// What an undo is to put back, as both programs choose it.
struct UndoPlan {
    enum class Problem { None, NothingOpen, Unreadable, NotAJournal };
    Problem problem = Problem::None;
    std::string path;  // the journal
    Journal journal;
    // What undos of that journal that ended before they were done (killed, stopped, or with
    // files they could not set) wrote in their journals: the files they set back already.
    std::vector<JournalEntry> doneBefore;
};

// The journal an undo takes. `named` (a path, or the name of a journal in `journalFolder`)
// when given: any journal of the user's own, an undo's too (which sets the mail dates
// again). Else the newest restore journal that set at least one file and is not undone
// yet (NewestOpenJournal); never an undo's journal, so that repeated undos don't undo
// each other. Journals of another user are never read.
[[nodiscard]] UndoPlan PlanUndo(const std::string& journalFolder, const std::string& named);

// Sets every file of the plan's journal whose modification time is still the one the pass
// set back to its time before, and only inside the journal's folder (see os::ChosenFolder).
// A file changed, removed or replaced since keeps its time. With `own`, the undo writes its
// own journal first, batch by batch, as a restore pass does, so it can itself be undone;
// that journal also holds the files the plan's earlier undos set back (doneBefore) and
// that still have their time before, so that undoing it sets all of them again. The
// journal is not marked undone here (see EndUndo).
UndoEnd UndoJournal(const UndoPlan& plan, UndoHost& host, JournalWriter* own);

// What an undo did with the files of its journal.
struct UndoCounts {
    std::size_t putBack = 0;      // set back to their time before
    std::size_t alreadyBack = 0;  // had it already
    std::size_t leftAlone = 0;    // changed or removed since
    NotSetTally notSet;           // could not be set back, by reason
};

// How an undo ended, and what it did.
struct UndoRun {
    UndoEnd end = UndoEnd::Done;
    UndoCounts counts;
};

// The undo of both programs: UndoJournal over the plan, each file counted before `host`
// hears of it. End it with EndUndo(plan, run.end, run.counts.notSet.Total()).
[[nodiscard]] UndoRun RunUndo(const UndoPlan& plan, UndoHost& host, JournalWriter* own);

// After UndoJournal: marks the plan's journal undone when the undo ran to its end and no
// file failed to be set back (`notSet` is 0); else it stays open for the next undo.
// False when it was to be marked and could not be.
[[nodiscard]] bool EndUndo(const UndoPlan& plan, UndoEnd end, std::size_t notSet);

}  // namespace solvane
