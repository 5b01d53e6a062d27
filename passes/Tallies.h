// What a pass or an undo counts beside its counters, by reason: the mails left without a
// date, the files whose date could not be set. The front ends word them.
#pragma once

#include "base/Tally.h"
#include "engine/MailDate.h"
#include "os/File.h"

namespace solvane {

// Mails a pass found no date for, counted by reason.
using UndatedTally = Tally<NoDateReason, NoDateReason::Unreadable>;

// Differing files whose date a restore (or an undo) could not set, counted by reason; a file
// whose date was set (os::SetResult::Set) is not counted.
class NotSetTally : public Tally<os::SetResult, os::SetResult::Failed> {
  public:
    void Add(os::SetResult reason) {
        if (reason != os::SetResult::Set) Tally::Add(reason);
    }
};

}  // namespace solvane
