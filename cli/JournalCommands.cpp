/*
 * Starts and ends the journal of a pass, and runs the undo and journals commands. An undo keeps a
 * fixed order: check the handle limit, plan from the old journal, start a journal of its own if
 * asked, put the dates back, remove the caches, close its own journal, and only then mark the old
 * one as undone. Each step that can't go on stops the undo before later steps build on it, while
 * smaller failures only set the exit status. Counts and listings go to `out`, problems and hints
 * to `err`.
 */
#include "cli/JournalCommands.h"

#include <algorithm>

#include "base/Text.h"
#include "cli/DovecotCaches.h"
#include "cli/Summary.h"
#include "os/File.h"
#include "os/OwnFiles.h"
#include "os/Process.h"
#include "os/Time.h"
#include "passes/Passes.h"
#include "passes/Undo.h"
#include "texts/Outcome.h"

namespace solvane {
namespace {

// A journal's line in the listing: start, kind, files, state, folder, path, and for an
// undo's journal the one it puts back.
std::string Described(const std::string& path, const Journal& journal) {
    std::string line = LocalJournalTime(journal.started) + "  " +
                       (journal.kind == JournalKind::Undo ? "undo   " : "restore") + "  " +
                       std::to_string(FilesChanged(journal)) + " Dateien  " +
                       (journal.undone ? "rückgängig gemacht" : "offen") + "  " + journal.folder +
                       "  " + path;
    if (!journal.undoes.empty()) line += "  zu " + journal.undoes;
    return line;
}

// What an undo tells as it meets them: the files it left alone.
class UndoPrinter : public UndoHost {
  public:
    explicit UndoPrinter(std::ostream& out) : out_(out) {}
    // Other outcomes print nothing here: dates already back and dates that could not be set are
    // reported by RunUndo as totals after the run.
    void Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult /*reason*/) override {
        if (outcome == UndoOutcome::Changed) {
            out_ << "Seither geändert, nicht zurückgesetzt: " << entry.path << '\n';
        } else if (outcome == UndoOutcome::Missing) {
            out_ << "Nicht mehr vorhanden: " << entry.path << '\n';
        }
    }

  private:
    std::ostream& out_;
};

}  // namespace

std::unique_ptr<JournalWriter> StartJournal(JournalKind kind, const std::string& mailFolder,
                                            std::ostream& err, const std::string& spared,
                                            DateRules rules) {
    const std::string folder = os::JournalFolder();
    std::unique_ptr<JournalWriter> journal;
    os::OwnFolder place;
    if (!folder.empty()) place = PrepareJournalFolder(folder);
    // A journal is tried only in a folder that was made and not refused. Otherwise `journal` stays
    // null and the branches below choose the reason to print.
    if (place.made && place.refused.empty()) {
        journal = JournalWriter::Start(folder, kind, mailFolder, spared, rules);
    }
    if (journal) return journal;
    if (folder.empty()) {
        err << "solvane-cli: Für das Journal gibt es keinen Ort (HOME ist nicht gesetzt).";
    } else if (!place.refused.empty()) {
        err << "solvane-cli: Der Ordner " << place.refused
            << " der Journale gehört nicht Ihnen allein: er gehört einem anderen Benutzer, "
               "andere dürfen darin schreiben, oder er ist eine fremde Verknüpfung.";
    } else {
        err << "solvane-cli: Das Journal lässt sich nicht anlegen in " << folder
            << " (kein Platz oder keine Schreibrechte?).";
    }
    // The three messages above end without a line break, because this sentence finishes their
    // line.
    err << " Es wurde keine Datei geändert.\n"
        << "Ohne Journal, also ohne die Möglichkeit, es rückgängig zu machen: --no-journal\n";
    return nullptr;
}

bool EnoughHandles(std::ostream& err) {
    const std::optional<HandleShortage> shortage = TooFewHandles();
    if (!shortage) return true;
    err << "solvane-cli: " << NarrowName(TooFewHandlesText(*shortage)) << '\n';
    return false;
}

void SayOutOfHandles(std::ostream& err) {
    err << "solvane-cli: " << NarrowName(OutOfHandlesText(os::HandleLimit())) << '\n';
}

bool EndJournal(JournalWriter& journal, bool failed, std::ostream& err) {
    // Finish runs even after a failed pass. Its result never changes the return value, which
    // depends on `failed` alone, and a journal without entries that can't be closed gets no
    // message.
    const bool closed = journal.Finish();
    if (failed) {
        err << "solvane-cli: Das Journal ließ sich nicht weiterschreiben; der Durchlauf wurde "
               "angehalten. Die bis dahin gesetzten Dateien stehen im Journal "
            << journal.Path() << '\n';
        return false;
    }
    // A journal without its closing line still serves an undo.
    if (!closed && journal.EntryCount() > 0) {
        err << "solvane-cli: Das Journal ließ sich nicht abschließen (es bleibt gültig): "
            << journal.Path() << '\n';
    }
    return true;
}

int RunUndo(const UndoRequest& request, std::ostream& out, std::ostream& err) {
    if (!EnoughHandles(err)) return kExitFailed;
    const UndoPlan plan = PlanUndo(os::JournalFolder(), request.journal);
    // The path comes from the plan, since the request may name no journal and leave the choice to
    // PlanUndo.
    const std::string& path = plan.path;
    // Each problem here ends with kExitUsage before the undo starts a journal of its own or
    // touches a date.
    switch (plan.problem) {
        case UndoPlan::Problem::None:
            break;
        case UndoPlan::Problem::NothingOpen:
            err << "solvane-cli: Es gibt kein Wiederherstellen, das noch nicht rückgängig gemacht "
                   "wurde. Ein Undo-Journal macht nur \"solvane-cli undo JOURNAL\" rückgängig.\n";
            return kExitUsage;
        case UndoPlan::Problem::Unreadable:
            err << "solvane-cli: Das Journal lässt sich nicht lesen, oder es ist keine eigene "
                   "Datei (ein Link, oder die Datei eines anderen Benutzers): "
                << path << '\n';
            return kExitUsage;
        case UndoPlan::Problem::NotAJournal:
            err << "solvane-cli: Das ist kein Journal von Solvane: " << path << '\n';
            return kExitUsage;
    }
    const Journal* journal = &plan.journal;
    // A journal already undone, or one with damaged lines, only earns a hint; the undo still runs
    // on what could be read.
    if (journal->undone) {
        err << "solvane-cli: Hinweis: Das Journal wurde am " << LocalJournalTime(*journal->undone)
            << " schon rückgängig gemacht.\n";
    }
    if (journal->damagedLines > 0) {
        err << "solvane-cli: Hinweis: " << journal->damagedLines
            << " Zeilen des Journals sind unlesbar und werden übergangen.\n";
    }
    std::unique_ptr<JournalWriter> own;
    if (request.ownJournal) {
        // `path` is passed as the journal to spare, because it is still needed for marking at the
        // end. Without `ownJournal`, `own` stays null and is handed on that way.
        own = StartJournal(JournalKind::Undo, journal->folder, err, path);
        if (!own) return kExitFailed;
    }
    UndoPrinter printer(out);
    // Not a recursion: the UndoPlan argument selects the overload that does the work on the files.
    const UndoRun run = RunUndo(plan, printer, own.get());
    const UndoEnd end = run.end;
    const UndoCounts& counts = run.counts;
    out << "Journal: " << path << '\n'
        << "Bei " << counts.putBack << " EML-Dateien das frühere Änderungsdatum wieder gesetzt.\n";
    if (counts.alreadyBack > 0) {
        out << counts.alreadyBack << " EML-Dateien hatten ihr früheres Datum schon.\n";
    }
    if (counts.leftAlone > 0) {
        out << counts.leftAlone << " EML-Dateien seither geändert oder entfernt: belassen.\n";
    }
    int status = kExitOk;
    // When the undo's journal failed, the && stops before the caches are touched, as their removal
    // is given that same journal. A failure here sets the status but lets the rest go on.
    if (end != UndoEnd::JournalFailed && !RemoveCachesAgain(*journal, own.get(), out, err)) {
        status = kExitFailed;
    }
    (void)out.flush();
    // `out` has just been flushed, so on a shared terminal the counts appear before these lines.
    err << Summary(NotSetLines(counts.notSet));
    if (counts.notSet.Total() > 0) {
        // The journal stays open: the next undo tries them again.
        err << "solvane-cli: Noch einmal versuchen: solvane-cli undo"
            << (request.journal.empty() ? "" : " " + path) << '\n';
        // An earlier failure outranks files that were not set: with 3 such files and a failed
        // cache removal the status is 1, not 3.
        if (status == kExitOk) status = kExitNotSet;
    }
    // Leaves before EndUndo when the undo's own journal broke off, so the old journal is not
    // marked on the strength of an incomplete record.
    if (own && !EndJournal(*own, end == UndoEnd::JournalFailed, err)) return kExitFailed;
    if (end == UndoEnd::OutOfHandles) {
        SayOutOfHandles(err);
        status = kExitFailed;
    }
    // EndUndo comes last and is told how the run ended and how many files were not set, since
    // these decide whether the old journal may count as undone.
    if (!EndUndo(plan, end, counts.notSet.Total())) {
        err << "solvane-cli: Das Journal ließ sich nicht als rückgängig gemacht markieren: " << path
            << '\n';
        status = kExitFailed;
    }
    return status;
}

int RunJournals(const JournalsRequest& request, std::ostream& out, std::ostream& err) {
    const std::string folder = os::JournalFolder();
    if (!request.removeBefore.empty()) {
        // Midnight of that day, local time, with the offset in force now.
        os::UtcTime when = *ParseUtcTime(request.removeBefore + "T00:00:00.000000000Z");
        // For the 10th at an offset of +7200 seconds, 00:00 UTC on the 10th becomes 22:00 UTC on
        // the 9th, which is local midnight.
        when.seconds -= os::CurrentUtcOffsetSeconds();
        const auto removed = RemoveJournalsStartedBefore(folder, when);
        // The removal hands back each journal's content with its path, so it can still be
        // described once its file is gone. With none removed, only the count of 0 is printed.
        for (const auto& [path, journal] : removed) {
            out << "Entfernt: " << path << "  (" << Described(path, journal) << ")\n";
        }
        out << removed.size() << " Journale vor dem " << request.removeBefore << " entfernt.\n";
        return kExitOk;
    }
    const std::vector<std::string> journals = ListJournals(folder);
    if (journals.empty()) {
        // Having no journals is not an error: the notice goes to `err` and the status stays 0.
        err << "solvane-cli: Keine Journale in " << (folder.empty() ? "(kein Ort)" : folder)
            << '\n';
        return kExitOk;
    }
    for (const std::string& path : journals) {
        const std::optional<Journal> journal = ReadJournal(path);
        // One unreadable journal gets its own line and neither ends the listing nor changes the
        // exit status.
        if (!journal) {
            out << "unlesbar oder nicht Ihre Datei  " << path << '\n';
            continue;
        }
        out << Described(path, *journal) << '\n';
    }
    return kExitOk;
}

}  // namespace solvane
