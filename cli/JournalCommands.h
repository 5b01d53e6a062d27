// The journal side of solvane-cli: the journal of a restore, and the commands undo and
// journals.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cli/Arguments.h"
#include "passes/Journal.h"

namespace solvane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // no output, no journal, no report
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotSet = 3;

// Starts a journal for a pass over `mailFolder` (an undo's, sparing the journal `spared` it
// puts back) whose dates the `rules` find; nullptr, with the reason on `err`, when it can't be
// written: then nothing may be changed.
[[nodiscard]] std::unique_ptr<JournalWriter> StartJournal(JournalKind kind,
                                                          const std::string& mailFolder,
                                                          std::ostream& err,
                                                          const std::string& spared = {},
                                                          DateRules rules = DateRules::Classic);
// Closes the journal of a pass. False when the pass stopped
// because the journal could not be written (`failed`).
[[nodiscard]] bool EndJournal(JournalWriter& journal, bool failed, std::ostream& err);

// False, with the reason (the limit, the least at which a pass runs) on `err`, when the
// process may open too few files for a pass or an undo: then nothing may start.
[[nodiscard]] bool EnoughHandles(std::ostream& err);
// Says on `err` that a pass or undo stopped because no descriptor came free.
void SayOutOfHandles(std::ostream& err);

int RunUndo(const UndoRequest& request, std::ostream& out, std::ostream& err);
int RunJournals(const JournalsRequest& request, std::ostream& out, std::ostream& err);

}  // namespace solvane
