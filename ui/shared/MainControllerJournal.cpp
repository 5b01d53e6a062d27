// The main window's commands around a restore: undoing the last one from its journal, and
// saving the report of the last pass or undo.
#include <optional>
#include <string>

#include "base/Text.h"
#include "os/OwnFiles.h"
#include "os/Process.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "texts/Outcome.h"
#include "ui/shared/JournalWork.h"
#include "ui/shared/MainController.h"
#include "ui/shared/MainControllerWork.h"
#include "ui/shared/WorkTexts.h"

namespace solvane::ui {

namespace {

bool EndsWithMailExtension(std::u16string_view path) {
    if (path.size() < 4) return false;
    std::u16string end(path.substr(path.size() - 4));
    for (char16_t& c : end)
        c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    return end == u".eml";
}

}  // namespace

// The command is there while a journal waits to be undone; looking costs a read of the
// newest journals, done when the window opens and after each restore or undo.
void MainController::UpdateUndoCommand() {
    undoEnabled_ = !NewestOpenJournal(os::JournalFolder()).empty();
    view_.SetEnabled(Input::UndoCommand, undoEnabled_);
}

void MainController::Rueckgaengig1Click() {
    Guarded([this] {
        if (IsWorking()) return;
        const std::string journals = os::JournalFolder();
        UndoPlan plan = PlanUndo(journals, {});
        if (plan.problem == UndoPlan::Problem::NothingOpen) {
            dialogs_.Message(texts::kNoOpenJournal);
            UpdateUndoCommand();
            return;
        }
        if (plan.problem != UndoPlan::Problem::None) {
            dialogs_.Message(texts::JournalUnreadableText(WidenName(plan.path)));
            return;
        }
        const Journal& journal = plan.journal;
        if (!dialogs_.Confirm(texts::UndoQuestionText(WidenName(journal.folder),
                                                      LocalTimeText(journal.started),
                                                      FilesChanged(journal)))) {
            return;
        }
        if (const std::optional<HandleShortage> shortage = TooFewHandles()) {
            dialogs_.Message(TooFewHandlesText(*shortage));
            return;
        }
        auto work = std::make_unique<Work>(WorkKind::Undo);
        // The undo writes a journal of its own first, so that it can be undone in turn.
        if (!StartJournal(*work, JournalKind::Undo, journal.folder, plan.path)) return;
        work->list = List::Results;
        work->shared.total = journal.entries.size();
        work->undoing = std::move(plan);
        work->undoReport = std::make_unique<UndoReport>();
        work->undoReport->Reserve(work->shared.total);
        work->undoHost = std::make_unique<WindowUndoHost>(work->shared, *work->undoReport);
        work_ = std::move(work);
        StartUndo();
    });
}

bool MainController::StartJournal(Work& work, JournalKind kind, const std::string& mailFolder,
                                  const std::string& spared) {
    const std::string journals = os::JournalFolder();
    const os::OwnFolder place = PrepareJournalFolder(journals);
    if (!place.refused.empty()) {
        dialogs_.Message(texts::JournalFolderRefusedText(WidenName(place.refused)));
        return false;
    }
    work.journal = JournalWriter::Start(journals, kind, mailFolder, spared, work.rules);
    if (!work.journal) {
        dialogs_.Message(texts::JournalNotStartedText(WidenName(journals)));
        return false;
    }
    return true;
}

void MainController::StartUndo() {
    Lock(true);
    // Its result list names the files it left alone; what a pass listed there is gone, and
    // so is the pass's report: the undo's own takes its place once it has ended.
    report_.reset();
    view_.ClearList(List::Results);
    view_.BeginFill(List::Results);
    StartWorker();
}

void MainController::FinishUndo(Work& work) {
    const UndoEnd end = work.undoRun.end;
    const UndoCounts& counts = work.undoRun.counts;
    const bool stopped = end != UndoEnd::Done;
    view_.SetLabelText(Label::Result,
                       texts::UndoResultText({counts.putBack, counts.alreadyBack, counts.leftAlone,
                                              counts.notSet.Total()},
                                             stopped));
    view_.SetLabelText(Label::Hint, texts::MessagesText({}, {}, counts.notSet));
    if (counts.notSet.Total() > 0) dialogs_.Message(texts::NotSetBoxText(counts.notSet));
    view_.MoveCaretToStart(List::Results);
    report_ = std::move(work.undoReport);
    view_.SetEnabled(Input::ReportCommand, true);
    // What the restore removed of Dovecot's caches goes again: they hold its dates now.
    if (end != UndoEnd::JournalFailed && !work.undoing->journal.removed.empty()) {
        dialogs_.Message(texts::CachesRemovedText(
            RemoveDovecotCaches(work.undoing->journal.removed, work.journal.get())));
    }
    (void)work.journal->Finish();
    if (end == UndoEnd::JournalFailed) {
        dialogs_.Message(texts::JournalBrokeText(WidenName(work.journal->Path())));
    }
    if (end == UndoEnd::OutOfHandles) {
        dialogs_.Message(OutOfHandlesText(os::HandleLimit()));
    }
    // A stopped undo, or one that could not set every file back, leaves the journal open:
    // the next one puts back the rest.
    if (!EndUndo(*work.undoing, end, counts.notSet.Total())) {
        dialogs_.Message(texts::NotMarkedUndoneText(WidenName(work.undoing->path)));
    }
}

// After a Maildir restore that set mails: Dovecot shows their new dates only once its caches
// of the old ones are gone, so the person is told where they lie and asked to remove them.
void MainController::OfferToRemoveCaches(Work& work) {
    if (work.setFolders.Folders().empty()) return;
    const std::vector<std::string> caches =
        ExistingDovecotCaches(work.setFolders, NarrowName(work.folder), {});
    if (caches.empty() || !dialogs_.Confirm(texts::CacheQuestionText(caches))) return;
    dialogs_.Message(texts::CachesRemovedText(RemoveDovecotCaches(caches, work.journal.get())));
}

void MainController::BerichtSpeichern1Click() {
    Guarded([this] {
        if (IsWorking() || !report_) return;
        const std::optional<std::u16string> path =
            dialogs_.ChooseReportFile(texts::kReportTitle, texts::kReportName);
        if (!path) return;
        // The report replaces what stands under its name: never a mail file.
        if (EndsWithMailExtension(*path)) {
            dialogs_.Message(texts::ReportIsMailText(*path));
        } else if (!report_->Write(NarrowName(*path),
                                   {ReportSeparatorOf(view_.ListSeparator()), true})) {
            dialogs_.Message(texts::ReportNotWrittenText(*path));
        }
    });
}

}  // namespace solvane::ui
