// The main window's long work: the collection of a folder's mail files and the two passes
// run on a worker thread; the window's thread takes their lines and progress on a timer and
// when the worker says it has ended (a posted message), and touches every control itself.
#include "ui/win32/MainFormWork.h"

#include <commctrl.h>

#include <exception>

#include "files/MailFileCollection.h"
#include "os/Os.h"
#include "ui/shared/WindowTexts.h"
#include "ui/shared/WorkTexts.h"
#include "ui/win32/EditLines.h"
#include "ui/win32/SpinEdit.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace texts = ui::texts;

namespace {

// How often the window looks for new lines while the worker runs, and how often at the least
// the progress is shown anew; the list being filled is painted every ui::kListPaintMs.
constexpr UINT kPumpMs = 40;
constexpr ULONGLONG kProgressMs = 100;
// The progress bar counts in thousandths, so that any number of files fits its range.
constexpr int kBarSteps = 1000;

// Paints a list whose drawing is held off while it is filled.
void PaintNow(HWND list) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace

void TMainForm::StartCollection(const std::wstring& folder, bool recurse) {
    auto work = std::make_unique<Work>(Work::Kind::Collection);
    work->list = TntMemo1;
    work->folder = U16(folder);
    work->recurse = recurse;
    work->target = std::make_unique<ui::HandoverTarget>(work->shared);
    work_ = std::move(work);
    Lock(true);
    // The collection clears the list before anything else.
    SetWindowTextW(TntMemo1, L"");
    StartWorker();
}

void TMainForm::StartPass(PassKind pass) {
    auto work =
        std::make_unique<Work>(pass == PassKind::Check ? Work::Kind::Check : Work::Kind::Restore);
    work->list = TntMemo2;
    // The pass works on the list and the threshold as they stand now; both are locked
    // until it ends.
    work->threshold = spin_->Value();
    work->folder = U16(selectedFolder_);
    work->counters = counters_;
    ui::LineBlock fileLines = ReadLines(TntMemo1);
    work->shared.total = fileLines.size();
    work->host =
        std::make_unique<ui::HandoverHost>(work->shared, std::move(fileLines), work->threshold);
    work_ = std::move(work);
    Lock(true);
    SetWindowTextW(TntMemo2, L"");  // the pass clears the result list first
    StartWorker();
}

void TMainForm::StartWorker() {
    Work& work = *work_;
    work.shared.probe = workerProbe_;
    std::function<void()> job;
    if (work.kind == Work::Kind::Collection) {
        job = [&work] {
            work.label = CollectMailFiles(work.folder, kMailFileMask, *work.target, work.recurse,
                                          /*clearFirst=*/true);
        };
    } else {
        const PassKind pass = work.kind == Work::Kind::Check ? PassKind::Check : PassKind::Restore;
        job = [&work, pass] { (void)RunPass(pass, *work.host, work.counters, work.folder); };
    }
    SendMessageW(work.list, WM_SETREDRAW, FALSE, 0);
    // The worker's last act wakes the window at once, so that it finishes without waiting
    // for its next look. The window may be gone by then; the message then goes nowhere.
    const HWND window = window_;
    work.thread.Start(
        [job = std::move(job)] {
            os::YieldToOtherThreads();
            job();
        },
        [window] { PostMessageW(window, kWorkEndedMessage, 0, 0); });
    SetTimer(window_, kPumpTimer, kPumpMs, nullptr);
}

void TMainForm::Lock(bool working) {
    if (working) {
        passButtonsEnabled_ = IsWindowEnabled(UeberpruefenButton) != FALSE;
        work_->resultLabelBefore = WindowText(ErgebnisNachDatumsetzenLabel);
        work_->focusBefore = GetFocus();
    }
    EnableWindow(OrdnerWaehlenButton, !working);
    spin_->Enable(!working);
    SetPassButtonsEnabled(working ? false : passButtonsEnabled_);
    // Both lists stay readable and scrollable, but nobody types into them meanwhile: the
    // file list is the work's input, the result list its output.
    SendMessageW(TntMemo1, EM_SETREADONLY, working, 0);
    SendMessageW(TntMemo2, EM_SETREADONLY, working, 0);
    // A disabled control keeps no focus that keys could reach: "Abbrechen" takes it.
    if (working && work_->focusBefore != nullptr && !IsWindowEnabled(work_->focusBefore)) {
        SetFocus(AbbrechenButton);
    }
    // The bar counts the files of a pass; a collection doesn't know how many it will find.
    const bool bar = working && work_->kind != Work::Kind::Collection;
    SendMessageW(Fortschritt, PBM_SETPOS, 0, 0);
    ShowWindow(Fortschritt, bar ? SW_SHOWNA : SW_HIDE);
    if (working) ShowProgress(true);
}

void TMainForm::Pump() {
    if (!work_) {
        KillTimer(window_, kPumpTimer);
        return;
    }
    // Every line the worker adds is handed over before it reports that it has finished.
    const bool finished = work_->thread.Finished();
    FillList();
    ShowProgress(false);
    if (finished) FinishWork();
}

// Puts the lines the worker handed over meanwhile into the list, in one change of its text,
// and paints the list now and then.
void TMainForm::FillList() {
    Work& work = *work_;
    const ui::LineList lines = work.shared.lines.Take();
    AppendLines(work.list, lines);
    const ULONGLONG now = GetTickCount64();
    if (now - work.lastListPaint >= ULONGLONG{ui::kListPaintMs}) {
        work.lastListPaint = now;
        PaintNow(work.list);
        SendMessageW(work.list, WM_SETREDRAW, FALSE, 0);
    }
}

void TMainForm::ShowProgress(bool now) {
    Work& work = *work_;
    const ULONGLONG tick = GetTickCount64();
    if (!now && tick - work.lastProgress < kProgressMs) return;
    work.lastProgress = tick;
    const std::size_t done = work.shared.done.load(std::memory_order_relaxed);
    const std::size_t total = work.shared.total.load(std::memory_order_relaxed);
    const std::u16string text = texts::ProgressText(work.kind, work.stopping, done, total);
    if (text != work.progressShown) {
        work.progressShown = text;
        SetLabel(ErgebnisNachDatumsetzenLabel, text);
        UpdateWindow(ErgebnisNachDatumsetzenLabel);
    }
    if (work.kind != Work::Kind::Collection && total > 0) {
        const double part = static_cast<double>(done) / static_cast<double>(total);
        SendMessageW(Fortschritt, PBM_SETPOS, static_cast<WPARAM>(part * kBarSteps), 0);
    }
}

void TMainForm::FinishWork() {
    KillTimer(window_, kPumpTimer);
    const std::unique_ptr<Work> work = std::move(work_);
    work->thread.Join();
    PaintNow(work->list);
    Lock(false);
    SetLabel(ErgebnisNachDatumsetzenLabel, U16(work->resultLabelBefore));
    if (work->kind != Work::Kind::Collection) counters_ = work->counters;
    if (const std::exception_ptr failure = work->thread.Failure()) {
        // As when an error ends a command: the labels stay as they were, what is done stays.
        ShowFailure(failure);
    } else if (work->kind == Work::Kind::Collection) {
        FinishCollection(*work);
    } else {
        FinishPass(*work);
    }
    if (work->focusBefore != nullptr && IsWindowEnabled(work->focusBefore)) {
        SetFocus(work->focusBefore);
    }
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        Close();
    }
}

// The rest of the folder choice, once the collection has ended.
void TMainForm::FinishCollection(Work& work) {
    if (work.label) SetLabel(AusgewaehlterOrdnerLabel, *work.label);
    const std::size_t found = ReadLines(TntMemo1).size();
    counters_.TotalCount = static_cast<std::int32_t>(found);
    const bool stopped = work.target->Stopped();
    const ui::CollectionEnd end = ui::EndOfCollection(found, stopped);
    if (end.addNoMailFilesLine) AppendLine(TntMemo1, kNoMailFilesText);
    SetPassButtonsEnabled(end.passButtonsEnabled);
    if (end.totalLabel) SetLabel(AnzahlEmlDateienLabel, *end.totalLabel);
    SetLabel(ErgebnisNachDatumsetzenLabel, end.resultLabel);
    if (!stopped && found > 0) {
        // The list shows its first lines, not the last one added.
        SendMessageW(TntMemo1, EM_SETSEL, 0, 0);
        SendMessageW(TntMemo1, EM_SCROLLCARET, 0, 0);
    }
}

void TMainForm::FinishPass(Work& work) {
    const ui::HandoverHost& host = *work.host;
    if (host.caretReset) {
        SendMessageW(TntMemo2, EM_SETSEL, 0, 0);
        SendMessageW(TntMemo2, EM_SCROLLCARET, 0, 0);
    }
    if (host.totalLabel) SetLabel(AnzahlEmlDateienLabel, *host.totalLabel);
    if (host.resultLabel) SetLabel(ErgebnisNachDatumsetzenLabel, *host.resultLabel);
    if (host.message) dialogs_.Message(window_, Wide(*host.message));
}

void TMainForm::RequestStop() {
    if (!work_ || work_->stopping) return;
    work_->stopping = true;
    work_->shared.stop = true;
    ShowProgress(true);
}

}  // namespace solvane::win32
