/*
 * Goes through the journal in batches: it opens the files of a batch and compares their times with
 * the two in each entry, then sets the earlier time where the file still has the later one. The
 * undo's own entries for a batch are committed before the first file of that batch is set. The
 * host hears of a batch's entries only after that commit.
 */
#include "passes/Undo.h"

#include <algorithm>
#include <vector>

#include "passes/ReadAhead.h"

namespace solvane {
namespace {

// Entries looked at before their own journal's entries go to the disk together.
constexpr std::size_t kMostInBatch = 4096;

// Points into the journal's entries, which have to stay in place while the batch is worked on.
struct Pending {
    const JournalEntry* entry = nullptr;
    os::File file;  // kept for setting while the time is to be put back
    UndoOutcome outcome = UndoOutcome::Missing;
    os::SetResult reason = os::SetResult::Set;
};

// What the file under the entry's name says now; PutBack for a file still at the time set.
UndoOutcome Classify(const os::File& file, const JournalEntry& entry) {
    const std::optional<os::UtcTime> now = file.LastWrite();
    if (!now) return UndoOutcome::Missing;
    // Tested before entry.before: where both times are equal, the file counts as one to put back.
    if (*now == entry.set) return UndoOutcome::PutBack;
    if (*now == entry.before) return UndoOutcome::AlreadyBack;
    return UndoOutcome::Changed;
}

}  // namespace

UndoEnd UndoJournal(const Journal& journal, UndoHost& host, JournalWriter* own) {
    const os::ChosenFolder folder(journal.folder);
    os::FileOpener opener;
    std::vector<Pending> batch;
    for (std::size_t start = 0; start < journal.entries.size(); start += kMostInBatch) {
        const std::size_t end = std::min(journal.entries.size(), start + kMostInBatch);
        batch.clear();
        bool toPutBack = false;
        for (std::size_t i = start; i < end; ++i) {
            Pending& pending = batch.emplace_back();
            pending.entry = &journal.entries[i];
            pending.file = OpenWhenHandlesAreFree(opener, nullptr, os::PathFrom::Anywhere,
                                                  pending.entry->path, nullptr);
            pending.outcome = Classify(pending.file, *pending.entry);
            if (pending.outcome != UndoOutcome::PutBack) {
                // Lets go of the file at once, so that the batch holds only those it will set.
                pending.file = os::File();
                continue;
            }
            pending.file.KeepOnlyForSetting();
            toPutBack = true;
            if (own != nullptr) {
                // The times swap roles: what the pass had set is the time before for this undo.
                own->Add(
                    JournalEntry{pending.entry->path, pending.entry->set, pending.entry->before});
            }
        }
        // On failure no file of this batch has been set or reported, while earlier batches stay
        // put back. A batch with nothing to set needs no commit.
        if (toPutBack && own != nullptr && !own->Commit()) return UndoEnd::JournalFailed;
        for (Pending& pending : batch) {
            if (pending.outcome == UndoOutcome::PutBack) {
                pending.reason =
                    folder.SetLastWrite(pending.file, pending.entry->path, pending.entry->before);
                if (pending.reason != os::SetResult::Set) pending.outcome = UndoOutcome::NotSet;
                pending.file = os::File();
            }
            host.Done(*pending.entry, pending.outcome, pending.reason);
        }
        // Not asked after the last batch, so a complete undo ends as Done: with 5000 entries the
        // host is asked once, after 4096.
        if (end < journal.entries.size() && host.StopRequested()) return UndoEnd::Stopped;
    }
    return UndoEnd::Done;
}

}  // namespace solvane
