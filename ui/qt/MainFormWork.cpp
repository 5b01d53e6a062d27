// The main window's long work: the collection of a folder's mail files and the two passes
// run on a worker thread, while the window's own thread reads the file list beforehand a
// slice at a time and takes the new lines into a list as they come, so that the event loop
// keeps turning.
#include "ui/qt/MainFormWork.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <exception>

#include "os/Os.h"
#include "ui/qt/SpinEdit.h"
#include "ui/qt/WorkTexts.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::qt {

namespace {

// The window's thread spends at most about this long on reading the file list before it
// lets the event loop turn again.
constexpr qint64 kSliceMs = 8;
// How often the window looks for new lines while the worker runs, and how often at the
// least the progress is shown anew.
constexpr int kIdleMs = 40;
constexpr qint64 kProgressMs = 100;
// Lines read between two looks at the clock.
constexpr std::size_t kLinesPerLook = 256;
// The progress bar counts in thousandths, so that any number of files fits its range.
constexpr int kBarSteps = 1000;

}  // namespace

TMainForm::~TMainForm() {
    if (work_) {
        work_->shared.stop = true;
        work_->thread.Join();
    }
}

void TMainForm::CreateWorkControls() {
    // A slim bar in the gap between the result label and the result list, shown only while
    // work runs.
    progressBar_ = new QProgressBar(centralWidget());
    progressBar_->setObjectName(QStringLiteral("Fortschritt"));
    progressBar_->setAccessibleName(QStringLiteral("Fortschritt"));
    progressBar_->setTextVisible(false);
    progressBar_->setFocusPolicy(Qt::NoFocus);
    progressBar_->hide();
    PlaceProgressBar();

    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { RequestStop(); });

    pump_ = new QTimer(this);
    connect(pump_, &QTimer::timeout, this, [this] { Pump(); });

    // Enter presses the focused push button, as Space does.
    for (QPushButton* button :
         {OrdnerWaehlenButton, DateiDatumAendernButton, UeberpruefenButton, AbbrechenButton}) {
        button->installEventFilter(this);
    }
}

void TMainForm::PlaceProgressBar() {
    progressBar_->setGeometry(TntMemo2->x(), TntMemo2->y() - 6, TntMemo2->width(), 5);
}

void TMainForm::StartCollection(const QString& folder, bool recurse) {
    auto work = std::make_unique<Work>(Work::Kind::Collection);
    work->list = TntMemo1;
    work->folder = folder.toStdU16String();
    work->recurse = recurse;
    work->target = std::make_unique<ui::HandoverTarget>(work->shared);
    work_ = std::move(work);
    Lock(true);
    // The collection opens the list's update and clears the list before anything else.
    TntMemo1->BeginUpdate();
    TntMemo1->Clear();
    StartWorker();
}

void TMainForm::StartPass(PassKind pass) {
    auto work =
        std::make_unique<Work>(pass == PassKind::Check ? Work::Kind::Check : Work::Kind::Restore);
    work->list = TntMemo2;
    // The pass works on the list and the threshold as they stand now; both are locked
    // until it ends.
    work->threshold = SpinEdit1->Value();
    work->folder = selectedFolder_.toStdU16String();
    work->counters = counters_;
    work->reader.emplace(*TntMemo1);
    work->shared.total = work->reader->Total();
    work_ = std::move(work);
    Lock(true);
    // The pass clears the result list first; the lines it adds are collected.
    TntMemo2->Clear();
    TntMemo2->BeginUpdate();
    pump_->start(0);  // reads the file list, then starts the worker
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
        work.host = std::make_unique<ui::HandoverHost>(work.shared, std::move(work.fileLines),
                                                       work.threshold);
        const PassKind pass = work.kind == Work::Kind::Check ? PassKind::Check : PassKind::Restore;
        job = [&work, pass] { (void)RunPass(pass, *work.host, work.counters, work.folder); };
    }
    // The worker's last act wakes the window at once, so that it finishes without waiting
    // for its next look.
    // The worker, and the readers a pass starts, give way to the window's thread, which so
    // answers at once also when every core is busy.
    work.thread.Start(
        [job = std::move(job)] {
            os::YieldToOtherThreads();
            job();
        },
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { pump_->start(0); }, Qt::QueuedConnection);
        });
    pump_->start(kIdleMs);
}

void TMainForm::Lock(bool working) {
    if (working) {
        passButtonsEnabled_ = UeberpruefenButton->isEnabled();
        work_->resultLabelBefore = ErgebnisNachDatumsetzenLabel->text();
        work_->focusBefore = QApplication::focusWidget();
        work_->sinceProgress.start();
    }
    // Both lists stay readable and scrollable, but nobody types into them meanwhile: the
    // file list is the work's input, the result list its output. They are locked first, as
    // a focused button that is disabled hands the focus on, maybe to a list.
    TntMemo1->SetReadOnly(working);
    TntMemo2->SetReadOnly(working);
    OrdnerWaehlenButton->setEnabled(!working);
    SpinEdit1->setEnabled(!working);
    SetPassButtonsEnabled(working ? false : passButtonsEnabled_);
    escape_->setEnabled(working);
    // A control that was locked hands the focus on to the next one that takes it, which may
    // be a list; "Abbrechen" takes it instead, so that Enter and Space stop the work.
    if (working && work_->focusBefore && !work_->focusBefore->isEnabled()) {
        AbbrechenButton->setFocus();
    }
    // The bar counts the files of a pass; a collection doesn't know how many it will find.
    progressBar_->setVisible(working && work_->kind != Work::Kind::Collection);
    if (working) ShowProgress(true);
}

// The list being filled shows its lines so far now and then (see ui::kListPaintMs).
void TMainForm::ShowListNowAndThen() {
    if (work_->sinceListPaint.isValid() && work_->sinceListPaint.elapsed() < ui::kListPaintMs)
        return;
    work_->sinceListPaint.start();
    work_->list->ShowNow();
}

void TMainForm::Pump() {
    if (!work_) {
        pump_->stop();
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
    ShowListNowAndThen();
    ShowProgress(false);
    if (finished) {
        FinishWork();
        return;
    }
    if (pump_->interval() != kIdleMs) pump_->start(kIdleMs);
}

// Reads a slice of the file list; true once all of it is read.
bool TMainForm::ReadFileListSlice() {
    Work& work = *work_;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        if (work.reader->ReadSome(work.fileLines, kLinesPerLook)) return true;
        if (slice.elapsed() >= kSliceMs) return false;
    }
}

// Puts the lines the worker has handed over meanwhile into the list, as the blocks they
// came in.
void TMainForm::FillList() {
    ui::LineList lines = work_->shared.lines.Take();
    if (!lines.empty()) work_->list->Add(std::move(lines));
}

void TMainForm::ShowProgress(bool now) {
    Work& work = *work_;
    if (!now && work.sinceProgress.elapsed() < kProgressMs) return;
    work.sinceProgress.restart();
    const std::size_t done = work.shared.done.load(std::memory_order_relaxed);
    const std::size_t total = work.shared.total.load(std::memory_order_relaxed);
    const QString text = ToQString(ui::texts::ProgressText(work.kind, work.stopping, done, total));
    if (text != work.progressShown) {
        work.progressShown = text;
        SetLabelText(*ErgebnisNachDatumsetzenLabel, text);
    }
    if (work.kind != Work::Kind::Collection) {
        progressBar_->setRange(0, kBarSteps);
        progressBar_->setValue(total == 0 ? 0
                                          : static_cast<int>(static_cast<double>(done) * kBarSteps /
                                                             static_cast<double>(total)));
    }
}

void TMainForm::FinishWork() {
    pump_->stop();
    const std::unique_ptr<Work> work = std::move(work_);
    work->thread.Join();
    work->list->EndUpdate();
    Lock(false);
    SetLabelText(*ErgebnisNachDatumsetzenLabel, work->resultLabelBefore);
    if (work->kind != Work::Kind::Collection) counters_ = work->counters;
    if (const std::exception_ptr failure = work->thread.Failure()) {
        // As when an error ends a command: the labels stay as they were, what is done stays.
        ShowFailure(failure);
    } else if (work->kind == Work::Kind::Collection) {
        FinishCollection(*work);
    } else {
        FinishPass(*work);
    }
    if (work->focusBefore && work->focusBefore->isEnabled()) work->focusBefore->setFocus();
    emit WorkFinished();
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        close();
    }
}

void TMainForm::FinishPass(Work& work) {
    const ui::HandoverHost& host = *work.host;
    if (host.caretReset) {
        TntMemo2->MoveCaretToStart();
    }
    if (host.totalLabel) SetLabelText(*AnzahlEmlDateienLabel, ToQString(*host.totalLabel));
    if (host.resultLabel) SetLabelText(*ErgebnisNachDatumsetzenLabel, ToQString(*host.resultLabel));
    if (host.message) dialogs_.Message(ToQString(*host.message));
}

void TMainForm::RequestStop() {
    if (!work_ || work_->stopping) return;
    work_->stopping = true;
    work_->shared.stop = true;
    ShowProgress(true);
}

void TMainForm::ShowFailure(std::exception_ptr failure) {
    dialogs_.Error(ToQString(ui::texts::FailureText(failure)));
}

}  // namespace solvane::qt
