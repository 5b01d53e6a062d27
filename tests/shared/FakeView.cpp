/*
 * Stands in for the window in tests: the controller's calls end up as plain values, and
 * RunUntilIdle pumps the controller on the calling thread until its work ends. The mutex guards
 * only the wake flag, so Wake may come from another thread while the lists, focus and other fields
 * have no such cover. A Gate blocks whichever thread runs its probe; a test calls WaitHeld, looks
 * or acts, then calls Release before running to idle.
 */
#include "FakeView.h"

#include <chrono>

namespace solvane::ui::testing {

namespace {

// The lines of a list as they stood when the pass began.
class VectorReader final : public ListReader {
  public:
    explicit VectorReader(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}
    [[nodiscard]] std::size_t Total() const override { return lines_.size(); }
    bool ReadSome(LineBlock& out, std::size_t most) override {
        // True comes with the last line, not one call later: four lines read two at a time give
        // false, then true. An empty list gives true at once.
        for (std::size_t n = 0; n < most && next_ < lines_.size(); ++n) out.Add(lines_[next_++]);
        return next_ == lines_.size();
    }

  private:
    std::vector<std::u16string> lines_;
    std::size_t next_ = 0;
};

}  // namespace

FakeView::FakeView() {
    labels = {
        {Label::Folder, u"--"}, {Label::Total, u"--"}, {Label::Result, u"--"}, {Label::Hint, u""}};
    enabled = {{Input::FolderButton, true},   {Input::CheckButton, false},
               {Input::RestoreButton, false}, {Input::Threshold, true},
               {Input::UndoCommand, true},    {Input::ReportCommand, true}};
}

void FakeView::AddLines(List list, LineList&& lines) {
    lines.ForEach([&](std::u16string_view line) { lists[Index(list)].emplace_back(line); });
    caretAtStart[Index(list)] = false;
}

std::unique_ptr<ListReader> FakeView::ReadFileList() {
    return std::make_unique<VectorReader>(lists[0]);
}

bool FakeView::FocusLocked(Focus f) const {
    switch (f) {
        case Focus::FolderButton:
            return !enabled.at(Input::FolderButton);
        case Focus::CheckButton:
            return !enabled.at(Input::CheckButton);
        case Focus::RestoreButton:
            return !enabled.at(Input::RestoreButton);
        case Focus::Threshold:
            return !enabled.at(Input::Threshold);
        case Focus::Stop:
        case Focus::FileList:
            break;
    }
    return false;
}

// Judges the focus saved by KeepFocus, not the current one, so KeepFocus has to run first.
void FakeView::FocusStopIfLocked() {
    if (FocusLocked(focusBefore_)) focus = Focus::Stop;
}

void FakeView::RestoreFocus() {
    if (!FocusLocked(focusBefore_)) focus = focusBefore_;
}

void FakeView::Wake() {
    const std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
    woken_.notify_all();
}

// The window's loop: the pump's timer and the worker's wake-up both call Pump. A wait for
// the wake-up stands in for the timer's interval; a minute without either fails the test.
void FakeView::RunUntilIdle(MainController& controller) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (controller.IsWorking()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "the work did not end";
            return;
        }
        // A failed ASSERT only returns from this function; the calling test goes on.
        ASSERT_GE(pumpMs, 0) << "work runs, but nothing pumps";
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate catches a Wake that came before the wait; a timeout pumps as well,
            // like a timer tick.
            woken_.wait_for(lock, std::chrono::milliseconds(pumpMs), [this] { return wake_; });
            // Several wakes before a pump merge into one. The lock ends before Pump, so a Wake
            // during it can't deadlock.
            wake_ = false;
        }
        controller.Pump();
    }
    everHeld = everHeld || filling[0] != 0 || filling[1] != 0;
}

// The probe captures this Gate, which must outlive it.
WorkerProbe Gate::Probe() {
    return [this](std::size_t done) {
        if (done != at_) return;
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.notify_all();
        // released_ is never reset: after an early Release the probe passes straight through.
        changed_.wait(lock, [this] { return released_; });
    };
}

void Gate::WaitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::minutes(1), [this] { return held_; }))
        << "the worker never reached its hold";
}

void Gate::Release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

}  // namespace solvane::ui::testing
