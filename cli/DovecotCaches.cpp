/*
 * Turns the outcome of looking up or removing Dovecot's caches into German messages and a bool.
 * After a restore the paths are looked up from the folders whose mails were set, then either
 * listed or removed; after an undo they come from the journal's own list. Both removals end in one
 * shared printing loop, and false makes RunPassCommand return kExitFailed.
 */
#include "cli/DovecotCaches.h"

#include <vector>

namespace solvane {
namespace {

// Says what became of each removal; false when the journal refused one.
bool TellRemovals(const std::vector<CacheRemoval>& removals, std::string_view removedText,
                  std::ostream& out, std::ostream& err) {
    // Only a journal refusal clears this. With outcomes Removed, NotRemoved and JournalFailed,
    // three lines are printed and the result is false; without the last it stays true.
    bool journalTookAll = true;
    for (const CacheRemoval& removal : removals) {
        switch (removal.outcome) {
            case CacheOutcome::Removed:
                out << removedText << removal.path << '\n';
                break;
            case CacheOutcome::NotRemoved:
                err << "solvane-cli: Ließ sich nicht entfernen: " << removal.path << '\n';
                break;
            case CacheOutcome::JournalFailed:
                err << "solvane-cli: Nicht entfernt, weil das Journal es nicht aufnahm: "
                    << removal.path << '\n';
                journalTookAll = false;
                break;
        }
    }
    return journalTookAll;
}

}  // namespace

// Call this before EndJournal, as RunPassCommand does, because removals are still recorded in
// `journal`, which is null after --no-journal.
bool TellOrRemoveCaches(const SetMaildirFolders& folders, const MaildirCaches& request,
                        JournalWriter* journal, std::ostream& err) {
    const std::vector<std::string> caches =
        ExistingDovecotCaches(folders, request.root, request.indexRoot);
    // Finding no cache counts as success, even when removal was asked for.
    if (caches.empty()) {
        err << "solvane-cli: In den Maildir-Ordnern, deren Mails ein neues Datum haben, liegt "
               "keine dovecot.index.cache.";
        if (request.indexRoot.empty()) {
            err << " Führt Dovecot seine Indexdateien anderswo (INDEX= in mail_location), "
                   "nennt --dovecot-index ORDNER deren Ort.";
        }
        err << '\n';
        return true;
    }
    if (request.remove) {
        // Successes go to `err` too, since standard output carries the restore's path list and
        // totals.
        return TellRemovals(RemoveDovecotCaches(caches, journal),
                            "solvane-cli: Dovecots Cache entfernt (Dovecot legt ihn neu an): ", err,
                            err);
    }
    err << "solvane-cli: Dovecot zeigt die neuen Daten erst, wenn seine Datei "
           "dovecot.index.cache entfernt ist (Dovecot legt sie selbst neu an). Sie liegt hier"
           " (entfernen mit --dovecot-cache):\n";
    for (const std::string& cache : caches) err << "  " << cache << '\n';
    return true;
}

bool RemoveCachesAgain(const Journal& journal, JournalWriter* own, std::ostream& out,
                       std::ostream& err) {
    if (journal.removed.empty()) return true;
    return TellRemovals(RemoveDovecotCaches(journal.removed, own),
                        "Dovecots Cache entfernt (damit Dovecot die früheren Daten liest): ", out,
                        err);
}

}  // namespace solvane
