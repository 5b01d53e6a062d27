// What solvane-cli says and does about Dovecot's caches of the arrival dates after a Maildir
// restore, and after an undo of one.
#pragma once

#include <ostream>
#include <string>

#include "passes/DovecotCache.h"
#include "passes/Journal.h"

namespace solvane {

struct MaildirCaches {
    std::string root;       // the chosen folder, absolute
    std::string indexRoot;  // --dovecot-index, absolute; empty: the caches lie beside the mails
    bool remove = false;    // --dovecot-cache
};

// After a Maildir restore that set the mails of `folders`, below `caches.root`: names the
// caches Dovecot keeps of their old dates, or with caches.remove removes them, each recorded
// in `journal` (when there is one) first. False when one was left because the journal did not
// take it.
[[nodiscard]] bool TellOrRemoveCaches(const SetMaildirFolders& folders, const MaildirCaches& caches,
                                      JournalWriter* journal, std::ostream& err);

// After an undo of `journal`: removes again the caches its pass removed, recorded in the
// undo's own journal `own` (when there is one), so that Dovecot reads the old dates anew.
[[nodiscard]] bool RemoveCachesAgain(const Journal& journal, JournalWriter* own, std::ostream& out,
                                     std::ostream& err);

}  // namespace solvane
