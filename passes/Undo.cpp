#include "passes/Undo.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "os/File.h"
#include "os/Folders.h"
#include "os/OwnFiles.h"
#include "os/Time.h"
#include "passes/ReadAhead.h"

namespace solvane {
namespace {

// Entries of the journal undone between two commits of the undo's own journal: each file to
// put back among them stays open until its entry is on the disk.
constexpr std::size_t kMostEntriesPerCommit = 4096;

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

// An entry told apart by its path and times.
using EntryKey =
    std::tuple<std::string_view, std::int64_t, std::int32_t, std::int64_t, std::int32_t>;

EntryKey KeyOf(const JournalEntry& entry) {
    return {entry.path, entry.before.seconds, entry.before.nanoseconds, entry.set.seconds,
            entry.set.nanoseconds};
}

}  // namespace

UndoPlan PlanUndo(const std::string& journalFolder, const std::string& named) {
    UndoPlan plan;
    if (named.empty()) {
        plan.path = NewestOpenJournal(journalFolder);
        if (plan.path.empty()) {
            plan.problem = UndoPlan::Problem::NothingOpen;
            return plan;
        }
    } else {
        // A path, or the name of a journal in the folder.
        plan.path = os::Exists(named) || journalFolder.empty() ? named : journalFolder + named;
    }
    const std::optional<std::string> text = os::ReadOwnFile(plan.path);
    if (!text) {
        plan.problem = UndoPlan::Problem::Unreadable;
        return plan;
    }
    std::optional<Journal> journal = ParseJournal(*text);
    if (!journal) {
        plan.problem = UndoPlan::Problem::NotAJournal;
        return plan;
    }
    plan.journal = std::move(*journal);
    if (journalFolder.empty()) return plan;
    for (const std::string& undo : UndosOf(journalFolder, plan.path)) {
        std::optional<Journal> earlier = ReadJournal(undo);
        if (!earlier) continue;
        plan.doneBefore.insert(plan.doneBefore.end(), earlier->entries.begin(),
                               earlier->entries.end());
    }
    return plan;
}

namespace {

// Counts each file's outcome, then hands it on to the front end's host.
class CountingHost final : public UndoHost {
  public:
    CountingHost(UndoHost& host, UndoCounts& counts) : host_(host), counts_(counts) {}
    void Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) override {
        switch (outcome) {
            case UndoOutcome::PutBack:
                ++counts_.putBack;
                break;
            case UndoOutcome::AlreadyBack:
                ++counts_.alreadyBack;
                break;
            case UndoOutcome::Changed:
            case UndoOutcome::Missing:
                ++counts_.leftAlone;
                break;
            case UndoOutcome::NotSet:
                counts_.notSet.Add(reason);
                break;
        }
        host_.Done(entry, outcome, reason);
    }
    bool StopRequested() override { return host_.StopRequested(); }

  private:
    UndoHost& host_;
    UndoCounts& counts_;
};

}  // namespace

UndoRun RunUndo(const UndoPlan& plan, UndoHost& host, JournalWriter* own) {
    UndoRun run;
    CountingHost counting(host, run.counts);
    run.end = UndoJournal(plan, counting, own);
    return run;
}

bool EndUndo(const UndoPlan& plan, UndoEnd end, std::size_t notSet) {
    return end != UndoEnd::Done || notSet > 0 || MarkUndone(plan.path, UtcNow());
}

UndoEnd UndoJournal(const UndoPlan& plan, UndoHost& host, JournalWriter* own) {
    const Journal& journal = plan.journal;
    // The earlier undos' entries, turned back into the entries they put back.
    std::set<EntryKey> setBackBefore;
    for (const JournalEntry& entry : plan.doneBefore) {
        setBackBefore.emplace(entry.path, entry.set.seconds, entry.set.nanoseconds,
                              entry.before.seconds, entry.before.nanoseconds);
    }
    const os::ChosenFolder folder(journal.folder);
    os::FileOpener opener;
    std::vector<Pending> batch;
    for (std::size_t start = 0; start < journal.entries.size(); start += kMostEntriesPerCommit) {
        const std::size_t end = std::min(journal.entries.size(), start + kMostEntriesPerCommit);
        batch.clear();
        bool toPutBack = false;
        bool outOfHandles = false;
        for (std::size_t i = start; i < end; ++i) {
            Pending& pending = batch.emplace_back();
            pending.entry = &journal.entries[i];
            pending.file = OpenWhenHandlesAreFree(opener, nullptr, os::PathFrom::Anywhere,
                                                  pending.entry->path, nullptr);
            // The files before it are put back; this one and those after it stay.
            if (pending.file.OutOfHandles()) {
                batch.pop_back();
                outOfHandles = true;
                break;
            }
            pending.outcome = Classify(pending.file, *pending.entry);
            if (pending.outcome == UndoOutcome::AlreadyBack && own != nullptr &&
                setBackBefore.contains(KeyOf(*pending.entry))) {
                // An earlier undo set it back: this one's journal holds it too.
                own->Add(
                    JournalEntry{pending.entry->path, pending.entry->set, pending.entry->before});
                own->CountChanged();
                toPutBack = true;
            }
            if (pending.outcome != UndoOutcome::PutBack) {
                pending.file = os::File();
                continue;
            }
            pending.file.KeepOnlyForSetting();
            toPutBack = true;
            if (own != nullptr) {
                own->Add(
                    JournalEntry{pending.entry->path, pending.entry->set, pending.entry->before});
            }
        }
        if (toPutBack && own != nullptr && !own->Commit()) return UndoEnd::JournalFailed;
        for (Pending& pending : batch) {
            if (pending.outcome == UndoOutcome::PutBack) {
                os::UtcTime left;
                pending.reason = folder.SetLastWrite(pending.file, pending.entry->path,
                                                     pending.entry->before, &left);
                if (pending.reason != os::SetResult::Set) pending.outcome = UndoOutcome::NotSet;
                const bool changed = pending.reason == os::SetResult::Set ||
                                     pending.reason == os::SetResult::TimeChanged;
                if (changed && own != nullptr) own->CountChanged();
                // Left with a time it was not meant to get: its own journal says so.
                if (pending.reason == os::SetResult::TimeChanged && own != nullptr &&
                    !own->RecordLeft(pending.entry->path, left)) {
                    host.Done(*pending.entry, pending.outcome, pending.reason);
                    return UndoEnd::JournalFailed;
                }
                pending.file = os::File();
            }
            host.Done(*pending.entry, pending.outcome, pending.reason);
        }
        if (outOfHandles) return UndoEnd::OutOfHandles;
        if (end < journal.entries.size() && host.StopRequested()) return UndoEnd::Stopped;
    }
    return UndoEnd::Done;
}

}  // namespace solvane
