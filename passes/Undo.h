// Putting back the modification times a restore journal recorded.
#pragma once

#include <cstddef>

#include "os/Os.h"
#include "passes/Journal.h"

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

enum class UndoEnd { Done, Stopped, JournalFailed };

// Sets every file of `journal` whose modification time is still the one the pass set back
// to its time before, and only inside the journal's folder (see os::ChosenFolder). A file
// changed, removed or replaced since keeps its time. With `own`, the undo writes its own
// journal first, batch by batch, as a restore pass does, so it can itself be undone. The
// journal is not marked undone here.
UndoEnd UndoJournal(const Journal& journal, UndoHost& host, JournalWriter* own);

}  // namespace solvane
