// The window's long work (collecting a folder's mail files, the check pass and the restore
// pass) runs on a thread of its own, so that the window goes on repainting and answering.
// What that thread needs of the window is taken before it starts; what it produces comes back
// through the pieces below, which the window takes over on its own thread. No piece here
// touches a widget or a text document.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/MailFileCollection.h"
#include "passes/Passes.h"

namespace solvane::ui {

// Lines kept one after the other in a single buffer: a list of 100 000 paths costs a few
// allocations, not one per line.
class LineBlock {
  public:
    void Add(std::u16string_view line);
    [[nodiscard]] std::size_t size() const { return ends_.size(); }
    [[nodiscard]] bool empty() const { return ends_.empty(); }
    [[nodiscard]] std::size_t characters() const { return text_.size(); }
    [[nodiscard]] std::u16string_view operator[](std::size_t i) const;
    void Reserve(std::size_t lines, std::size_t characters);
    // Drops every line and the room they took.
    void Release() { *this = LineBlock(); }

  private:
    std::u16string text_;
    std::vector<std::size_t> ends_;
};

// Lines on their way from the worker to the window, in the order they were added.
class LineHandover {
  public:
    // On the worker's thread.
    void Add(std::u16string_view line);
    // On the window's thread: every line added since the last call.
    [[nodiscard]] LineBlock Take();

  private:
    std::mutex mutex_;
    LineBlock lines_;
};

// Called on the worker's thread after each path the collection added and each file a pass
// did, with their count so far. Lets the tests and the screenshot hold the work at a known
// point; empty in the program.
using WorkerProbe = std::function<void(std::size_t done)>;

// What the worker and the window share while one piece of work runs.
struct WorkShared {
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> done{0};   // paths collected, or files a pass did
    std::atomic<std::size_t> total{0};  // files of the pass; 0 for a collection
    LineHandover lines;                 // paths collected, or the pass's result lines
    WorkerProbe probe;
};

// The collection's target on the worker's thread. The window opens the file list's update
// and clears it before the worker starts (the collection always does so first), and ends
// the update once every line is in the list; the paths themselves go through the handover.
class HandoverTarget final : public LineTarget {
  public:
    explicit HandoverTarget(WorkShared& shared) : shared_(shared) {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override {}
    void Add(std::u16string_view line) override;
    bool StopRequested() override;

    // The collection was stopped before its end: the list may be incomplete.
    [[nodiscard]] bool Stopped() const { return stopped_; }

  private:
    WorkShared& shared_;
    bool stopped_ = false;
};

// A pass's host on the worker's thread: the file list and the threshold as they stood when
// the pass started, the result lines through the handover, and the labels kept until the
// window writes them. As with the collection, the window clears the result list and opens
// its update before the worker starts, and ends the update after the last line.
class HandoverHost final : public PassHost {
  public:
    HandoverHost(WorkShared& shared, LineBlock fileLines, std::int32_t threshold)
        : shared_(shared), fileLines_(std::move(fileLines)), threshold_(threshold) {}

    std::size_t FileLineCount() override { return fileLines_.size(); }
    void ForEachFileLine(const std::function<void(std::u16string_view)>& use) override;
    std::int32_t Threshold() override { return threshold_; }
    void ClearResults() override {}
    void BeginResults() override {}
    void AddResult(std::u16string_view path) override { shared_.lines.Add(path); }
    void EndResults() override {}
    void ResetResultCaret() override { caretReset = true; }
    void SetTotalLabel(std::u16string_view text) override { totalLabel = std::u16string(text); }
    void SetResultLabel(std::u16string_view text) override { resultLabel = std::u16string(text); }
    void ShowMessage(std::u16string_view text) override { message = std::u16string(text); }
    void Progress(std::size_t done, std::size_t total) override;
    bool StopRequested() override { return shared_.stop.load(std::memory_order_relaxed); }

    // What the pass asked of the window besides its result lines; read once it has ended.
    bool caretReset = false;
    std::optional<std::u16string> totalLabel;
    std::optional<std::u16string> resultLabel;
    std::optional<std::u16string> message;

  private:
    WorkShared& shared_;
    LineBlock fileLines_;
    std::int32_t threshold_;
};

// Runs one job on a thread of its own. `finished` runs on that thread right after the job
// (also when it threw), or on the caller's when no thread could be started; the window uses
// it to wake its own thread. Join waits for the thread; the destructor does too.
class WorkerThread {
  public:
    WorkerThread() = default;
    ~WorkerThread() { Join(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Start(std::function<void()> job, std::function<void()> finished);
    void Join();
    // True once the job has returned or thrown.
    [[nodiscard]] bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // What the job threw, if anything; valid once Finished.
    [[nodiscard]] std::exception_ptr Failure() const { return failure_; }

  private:
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::exception_ptr failure_;
};

}  // namespace solvane::ui
