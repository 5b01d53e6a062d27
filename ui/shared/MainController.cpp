// The main window's handlers and its long work. The collection of a folder's mail files, the
// two passes and an undo run on a worker thread; the window's thread reads the file list
// beforehand a slice at a time, takes the new lines into a list as they come and shows the
// progress, so that the window keeps answering.
#include "ui/shared/MainController.h"

#include <exception>
#include <functional>
#include <optional>

#include "base/Paths.h"
#include "base/Text.h"
#include "files/Folders.h"
#include "files/MailFileCollection.h"
#include "files/MaildirCollection.h"
#include "os/Process.h"
#include "passes/Journal.h"
#include "texts/Outcome.h"
#include "ui/shared/HelpPlaces.h"
#include "ui/shared/JournalWork.h"
#include "ui/shared/MainControllerWork.h"
#include "ui/shared/MainControls.h"
#include "ui/shared/WindowTexts.h"
#include "ui/shared/WorkTexts.h"

namespace solvane::ui {

namespace {

// The window's thread spends at most about this long on reading the file list before it
// lets the event loop turn again.
constexpr auto kSlice = std::chrono::milliseconds(8);
// Lines read between two looks at the clock.
constexpr std::size_t kLinesPerLook = 256;
// How often at the least the progress is shown anew, and the list being filled drawn.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
constexpr auto kListPaintEvery = std::chrono::milliseconds(kListPaintMs);

}  // namespace

MainController::MainController(MainView& view, Dialogs& dialogs) : view_(view), dialogs_(dialogs) {}

void MainController::FormCreate() {
    startFolder_ = CurrentFolder();
    if (!startFolder_.empty() && startFolder_.back() != kPlatformPaths.separator) {
        startFolder_ += kPlatformPaths.separator;
    }
    SetPassButtonsEnabled(false);
    view_.SetEnabled(Input::ReportCommand, false);
    UpdateUndoCommand();
    options_ = LoadSettings();
    for (const layout::OptionItem& item : layout::kOptionItems) {
        view_.SetChecked(item.option, options_.On(item.option));
    }
}

void MainController::OptionClick(Option option) {
    Guarded([this, option] {
        options_.Set(option, !options_.On(option));
        view_.SetChecked(option, options_.On(option));
        // The choice holds for this run also when the file can't be written.
        (void)SaveSettings(options_);
    });
}

MainController::~MainController() {
    if (work_) {
        work_->shared.stop = true;
        work_->thread.Join();
    }
}

// No exception may reach the toolkit's event loop: one that ends a command is shown here, and
// the window goes on taking input.
void MainController::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowFailure(std::current_exception());
    }
}

void MainController::ShowFailure(const std::exception_ptr& failure) {
    dialogs_.Error(texts::FailureText(failure));
}

void MainController::SetPassButtonsEnabled(bool enabled) {
    passButtonsEnabled_ = enabled;
    view_.SetEnabled(Input::CheckButton, enabled);
    view_.SetEnabled(Input::RestoreButton, enabled);
}

void MainController::OrdnerWaehlenButtonClick() {
    Guarded([this] {
        view_.ClearList(List::Results);
        view_.SetLabelText(Label::Result, u"");
        view_.SetLabelText(Label::Hint, u"");
        counters_ = PassCounters{};
        report_.reset();  // it spoke of the results just cleared
        view_.SetEnabled(Input::ReportCommand, false);
        browseRoot_ = texts::kBrowseRoot;
        if (!dialogs_.ChooseFolder(texts::kChooserTitle, browseRoot_, selectedFolder_)) return;
        // A Maildir store's folders lie below it: all of them count, without asking.
        StartCollection(options_.On(Option::MaildirOrdner) ||
                        dialogs_.Confirm(texts::kSubfolderQuestion));
    });
}

void MainController::UeberpruefenButtonClick() {
    Guarded([this] { StartPass(PassKind::Check); });
}

void MainController::DateiDatumAendernButtonClick() {
    Guarded([this] { StartPass(PassKind::Restore); });
}

void MainController::AbbrechenButtonClick() {
    Guarded([this] {
        if (IsWorking()) {
            RequestStop();
            return;
        }
        Close();
    });
}

void MainController::Beenden1Click() {
    Guarded([this] { Close(); });
}

bool MainController::MayClose() {
    if (!IsWorking()) return true;
    closeWhenDone_ = true;
    RequestStop();
    return false;
}

void MainController::Close() {
    if (MayClose()) view_.CloseWindow();
}

void MainController::Hilfedatei1Click() {
    Guarded([this] {
        const HelpLookup help = LookUpHelp(startFolder_, view_.ProgramFolder());
        if (!help.found) {
            dialogs_.Message(texts::HelpNotFoundText(help.folders));
        } else if (!dialogs_.OpenFile(*help.found)) {
            dialogs_.Message(texts::HelpNotOpenedText(*help.found));
        }
    });
}

void MainController::infoClick() {
    Guarded([this] { dialogs_.ShowAbout(); });
}

void MainController::WebsitevonVelmora1Click() {
    Guarded([this] {
        if (!dialogs_.OpenAddress(texts::kPublisherAddress)) {
            dialogs_.Message(texts::WebsiteNotOpenedText());
        }
    });
}

void MainController::StartCollection(bool recurse) {
    auto work = std::make_unique<Work>(WorkKind::Collection);
    work->list = List::Files;
    work->folder = selectedFolder_;
    work->recurse = recurse;
    work->maildir = options_.On(Option::MaildirOrdner);
    work->target = std::make_unique<HandoverTarget>(work->shared);
    work_ = std::move(work);
    Lock(true);
    // The collection opens the list's update and clears the list before anything else.
    view_.BeginFill(List::Files);
    view_.ClearList(List::Files);
    StartWorker();
}

void MainController::StartPass(PassKind pass) {
    auto work =
        std::make_unique<Work>(pass == PassKind::Check ? WorkKind::Check : WorkKind::Restore);
    work->list = List::Results;
    // The pass works on the list and the threshold as they stand now; both are locked
    // until it ends.
    work->threshold = view_.Threshold();
    work->rules = options_.On(Option::DatumNachRfc5322) ? DateRules::Rfc5322 : DateRules::Classic;
    work->folder = selectedFolder_;
    work->counters = counters_;
    work->reader = view_.ReadFileList();
    work->shared.total = work->reader->Total();
    work->report = std::make_unique<PassReport>();
    if (work->rules == DateRules::Rfc5322) work->report->GiveNoDateReasons();
    work->maildir = listMaildir_;
    // Maildir files end their lines with a bare LF, which the classic rules don't cut at.
    if (work->maildir) work->rules = DateRules::Rfc5322;
    // Too few descriptors and the pass would soon stop: it doesn't start.
    if (const std::optional<HandleShortage> shortage = TooFewHandles()) {
        dialogs_.Message(TooFewHandlesText(*shortage));
        return;
    }
    // A restore writes down each date before it sets it; without that record it doesn't
    // start. An empty list sets nothing and only says so.
    if (pass == PassKind::Restore && work->reader->Total() > 0) {
        if (!StartJournal(*work, JournalKind::Restore, NarrowName(selectedFolder_))) return;
    }
    work_ = std::move(work);
    Lock(true);
    // The pass clears the result list first; the lines it adds are collected.
    view_.ClearList(List::Results);
    view_.BeginFill(List::Results);
    view_.StartPump(0);  // reads the file list, then starts the worker
}

void MainController::StartWorker() {
    Work& work = *work_;
    work.shared.probe = workerProbe_;
    std::function<void()> job;
    if (work.kind == WorkKind::Collection) {
        job = [&work] {
            work.scanned = work.maildir ? CollectMaildirFiles(work.folder, *work.target, true)
                                        : CollectMailFiles(work.folder, kMailFileMask, *work.target,
                                                           work.recurse, /*clearFirst=*/true);
        };
    } else if (work.kind == WorkKind::Undo) {
        job = [&work] {
            work.undoRun = RunUndo(*work.undoing, *work.undoHost, work.journal.get());
        };
    } else {
        work.host =
            std::make_unique<HandoverHost>(work.shared, std::move(work.fileLines), work.threshold);
        work.host->passReport = work.report.get();
        if (work.maildir && work.kind == WorkKind::Restore)
            work.host->setFolders = &work.setFolders;
        work.report->Reserve(work.host->FileLineCount());
        const PassKind pass = work.kind == WorkKind::Check ? PassKind::Check : PassKind::Restore;
        job = [&work, pass] {
            work.outcome = RunPass(pass, *work.host, work.counters, work.folder, kDefaultReaders,
                                   work.journal.get(), work.rules);
        };
    }
    // The worker, and the readers a pass starts, give way to the window's thread, which so
    // answers at once also when every core is busy. The worker's last act wakes the window,
    // so that it finishes without waiting for its next look.
    work.thread.Start(
        [job = std::move(job)] {
            os::YieldToOtherThreads();
            job();
        },
        [this] { view_.Wake(); });
    view_.StartPump(kPumpMs);
}

void MainController::Lock(bool working) {
    if (working) {
        work_->resultLabelBefore = view_.LabelText(Label::Result);
        view_.KeepFocus();
        work_->lastProgress = Clock::now();
    }
    // Both lists stay readable and scrollable, but nobody types into them meanwhile: the
    // file list is the work's input, the result list its output. They are locked first, as
    // a focused button that is disabled may hand the focus on, maybe to a list.
    view_.SetReadOnly(List::Files, working);
    view_.SetReadOnly(List::Results, working);
    view_.SetEnabled(Input::FolderButton, !working);
    view_.SetEnabled(Input::Threshold, !working);
    view_.SetEnabled(Input::CheckButton, !working && passButtonsEnabled_);
    view_.SetEnabled(Input::RestoreButton, !working && passButtonsEnabled_);
    view_.SetEnabled(Input::ReportCommand, !working && report_ != nullptr);
    view_.SetEnabled(Input::UndoCommand, !working && undoEnabled_);
    if (working) {
        view_.SetWorking(true);
        view_.FocusStopIfLocked();
    }
    // The bar counts the files of a pass or an undo; a collection doesn't know how many it
    // will find.
    view_.ShowProgressBar(working && work_->kind != WorkKind::Collection);
    if (working) ShowProgress(true);
}

void MainController::Pump() {
    if (!work_) {
        view_.StopPump();
        return;
    }
    Work& work = *work_;
    if (work.reader) {
        if (ReadFileListSlice()) {
            work.reader.reset();
            StartWorker();
        }
        ShowProgress(false);
        return;
    }
    // Every line the worker adds is handed over before it reports that it has finished.
    const bool finished = work.thread.Finished();
    FillList();
    ShowProgress(false);
    if (finished) FinishWork();
}

// Reads a slice of the file list; true once all of it is read.
bool MainController::ReadFileListSlice() {
    Work& work = *work_;
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (work.reader->ReadSome(work.fileLines, kLinesPerLook)) return true;
        if (Clock::now() - start >= kSlice) return false;
    }
}

// Puts the lines the worker handed over meanwhile into the list, as the blocks they came in,
// and draws the list now and then.
void MainController::FillList() {
    Work& work = *work_;
    LineList lines = work.shared.lines.Take();
    if (!lines.empty()) view_.AddLines(work.list, std::move(lines));
    const Clock::time_point now = Clock::now();
    if (work.lastListPaint && now - *work.lastListPaint < kListPaintEvery) return;
    work.lastListPaint = now;
    view_.ShowFilled(work.list);
}

void MainController::ShowProgress(bool now) {
    Work& work = *work_;
    const Clock::time_point tick = Clock::now();
    if (!now && tick - work.lastProgress < kProgressEvery) return;
    work.lastProgress = tick;
    const std::size_t done = work.shared.done.load(std::memory_order_relaxed);
    const std::size_t total = work.shared.total.load(std::memory_order_relaxed);
    std::u16string text = texts::ProgressText(work.kind, work.stopping, done, total);
    if (text != work.progressShown) {
        view_.SetLabelText(Label::Result, text);
        work.progressShown = std::move(text);
    }
    if (work.kind != WorkKind::Collection && total > 0) {
        view_.SetProgress(static_cast<int>(static_cast<double>(done) * kProgressSteps /
                                           static_cast<double>(total)));
    }
}

void MainController::FinishWork() {
    view_.StopPump();
    const std::unique_ptr<Work> work = std::move(work_);
    work->thread.Join();
    view_.EndFill(work->list);
    Lock(false);
    view_.SetLabelText(Label::Result, work->resultLabelBefore);
    if (work->kind == WorkKind::Check || work->kind == WorkKind::Restore) {
        counters_ = work->counters;
    }
    if (const std::exception_ptr failure = work->thread.Failure()) {
        // As when an error ends a command: the labels stay as they were, what is done stays.
        if (work->journal) (void)work->journal->Finish();
        ShowFailure(failure);
    } else if (work->kind == WorkKind::Collection) {
        FinishCollection(*work);
    } else if (work->kind == WorkKind::Undo) {
        FinishUndo(*work);
    } else {
        FinishPass(*work);
    }
    if (work->journal) UpdateUndoCommand();
    view_.RestoreFocus();
    view_.SetWorking(false);
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        view_.CloseWindow();
    }
}

void MainController::RequestStop() {
    if (!work_ || work_->stopping) return;
    work_->stopping = true;
    work_->shared.stop = true;
    ShowProgress(true);
}

// The rest of the folder choice, once the collection has ended.
void MainController::FinishCollection(Work& work) {
    if (work.scanned) view_.SetLabelText(Label::Folder, FolderLabelText(*work.scanned));
    const std::size_t found = view_.LineCount(List::Files);
    counters_.TotalCount = static_cast<std::int32_t>(found);
    const bool stopped = work.target->Stopped();
    const CollectionEnd end = EndOfCollection(found, stopped);
    listMaildir_ = work.maildir;
    leftOut_ = work.target->leftOut;
    view_.SetLabelText(Label::Hint, texts::MessagesText(leftOut_, {}, {}));
    if (end.addNoMailFilesLine) {
        view_.AddLine(List::Files, work.maildir ? kNoMaildirMailsText : kNoMailFilesText);
    }
    SetPassButtonsEnabled(end.passButtonsEnabled);
    if (end.totalLabel) view_.SetLabelText(Label::Total, *end.totalLabel);
    view_.SetLabelText(Label::Result, end.resultLabel);
    // The list shows its first lines, not the last one added.
    if (!stopped && found > 0) view_.MoveCaretToStart(List::Files);
}

void MainController::FinishPass(Work& work) {
    const PassOutcome& outcome = work.outcome;
    const PassEnd end = outcome.end;
    // The result list shows its first lines; the labels say what the pass found. An empty
    // list leaves them as they were and says so in a box.
    if (end != PassEnd::NoFiles) {
        view_.MoveCaretToStart(List::Results);
        view_.SetLabelText(Label::Total, TotalLabelText(outcome.counters.TotalCount));
        view_.SetLabelText(Label::Result, ResultLabelText(outcome));
        ShowRfcHint(outcome, work.rules);
    } else {
        dialogs_.Message(kNoFolderMessage);
    }
    if (end == PassEnd::OutOfHandles) dialogs_.Message(OutOfHandlesText(os::HandleLimit()));
    // The files whose date stayed come in one box as well: a restore that set nothing would
    // otherwise go unexplained.
    if (end != PassEnd::NoFiles && outcome.notSet.Total() > 0) {
        dialogs_.Message(texts::NotSetBoxText(outcome.notSet));
    }
    // The report of the work before spoke of the results the pass cleared.
    if (end != PassEnd::NoFiles) {
        work.report->SetPaths(work.host->TakeFileLines());
        report_ = std::move(work.report);
    } else {
        report_.reset();
    }
    view_.SetEnabled(Input::ReportCommand, report_ != nullptr);
    if (!work.journal) return;
    if (end != PassEnd::JournalFailed) OfferToRemoveCaches(work);
    // A journal without its closing line still serves an undo: only a journal that took no
    // more entries stopped the pass, and the person hears why.
    (void)work.journal->Finish();
    if (end == PassEnd::JournalFailed) {
        dialogs_.Message(texts::JournalBrokeText(WidenName(work.journal->Path())));
    }
}

// The line after every pass: what the counts don't say (see MessagesText), and with the
// classic rules how many of the mails left without a date the RFC 5322 rules would date. It
// stands in a label of its own, with no box to click away.
void MainController::ShowRfcHint(const PassOutcome& outcome, DateRules rules) {
    const std::u16string hint =
        rules == DateRules::Classic ? RfcHintText(outcome.counters, texts::kRfcHintSwitch) : u"";
    view_.SetLabelText(Label::Hint,
                       texts::MessagesText(leftOut_, outcome.undated, outcome.notSet, hint));
}

}  // namespace solvane::ui
