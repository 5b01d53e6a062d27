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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/LineStore.h"
#include "base/Text.h"
#include "files/MailFileCollection.h"
#include "os/File.h"
#include "passes/DovecotCache.h"
#include "passes/Passes.h"
#include "passes/Report.h"
#include "texts/Outcome.h"

namespace solvane::ui {

// How often the list being filled shows its new lines while work runs, in milliseconds.
inline constexpr int kListPaintMs = 250;

// The long work a window runs on its worker thread.
enum class WorkKind { Collection, Check, Restore, Undo };

// What the window shows once a collection has ended with `found` paths in the file list: a
// stopped one keeps what it found and says so; one that found nothing says so in the list.
struct CollectionEnd {
    bool passButtonsEnabled = false;
    std::optional<std::u16string> totalLabel;  // the total label stays as it was without one
    std::u16string resultLabel;
    bool addNoMailFilesLine = false;  // the file list gets kNoMailFilesText
};
[[nodiscard]] CollectionEnd EndOfCollection(std::size_t found, bool stopped);

// Lines kept one after the other in a single buffer: a list of 100 000 paths costs a few
// allocations, not one per line.
using LineBlock = LineStore<char16_t>;

// A long list of lines kept in chunks that never move: the list never grows by copying
// what it holds, a chunk taken over from another list is moved rather than copied, and the
// large chunks lie in huge pages, so that a hundred thousand paths come in about as fast as
// they are found.
class LineList {
  public:
    LineList() = default;
    LineList(LineList&&) noexcept = default;
    LineList& operator=(LineList&&) noexcept = default;
    ~LineList() = default;

    void Add(std::u16string_view line);
    // Every line of `lines` behind the last one here: its well filled chunks are moved, the
    // lines of the others copied, so that no more than about half the room is ever unused.
    void Append(LineList&& lines);
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t characters() const { return characters_; }
    // Line `i`, found among the chunks in a few steps.
    [[nodiscard]] std::u16string_view operator[](std::size_t i) const;
    // Every line in order, without looking each one up.
    template <typename Use>
    void ForEach(Use&& use) const {
        for (const Chunk& chunk : chunks_) chunk.ForEach(use);
    }
    void Release() { *this = LineList(); }

    // Room of the first chunk and of the largest, in characters; each chunk has twice the
    // room of the one before.
    static constexpr std::size_t kFirstChunk = std::size_t{16} * 1024;
    static constexpr std::size_t kLargestChunk = std::size_t{1024} * 1024;

  private:
    // A chunk's characters: room taken once (reserve, on an empty text), in huge pages where
    // the system has them, and never grown.
    class LargeText {
      public:
        void reserve(std::size_t characters);
        void append(std::u16string_view line) {
            std::copy(line.begin(), line.end(), text_.get() + size_);
            size_ += line.size();
        }
        [[nodiscard]] std::size_t size() const { return size_; }
        [[nodiscard]] std::size_t capacity() const { return room_; }
        [[nodiscard]] const char16_t* data() const { return text_.get(); }

      private:
        struct Free {
            void operator()(char16_t* text) const;
        };
        std::unique_ptr<char16_t[], Free> text_;
        std::size_t room_ = 0;
        std::size_t size_ = 0;
    };
    using Chunk = LineStore<char16_t, LargeText>;
    void AddChunk(std::size_t room);

    std::vector<Chunk> chunks_;
    std::vector<std::size_t> firsts_;  // the number of each chunk's first line
    std::size_t size_ = 0;
    std::size_t characters_ = 0;
};

// Lines on their way from the worker to the window, in the order they were added.
class LineHandover {
  public:
    // On the worker's thread.
    void Add(std::u16string_view line);
    // On the window's thread: every line added since the last call.
    [[nodiscard]] LineList Take();

  private:
    std::mutex mutex_;
    LineList lines_;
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
    void LeftOut(std::u16string_view /*path*/, LeftOutReason reason) override {
        leftOut.Add(reason);
    }

    // The collection was stopped before its end: the list may be incomplete.
    [[nodiscard]] bool Stopped() const { return stopped_; }
    // What it had to leave out; read once it has ended.
    LeftOutTally leftOut;

  private:
    WorkShared& shared_;
    bool stopped_ = false;
};

// The character between a report's fields from a locale's list separator: that character
// where it is one ASCII mark that can stand between fields (no quote, blank, letter or
// digit), a comma otherwise.
[[nodiscard]] char ReportSeparatorOf(std::u16string_view listSeparator);

// What "Bericht speichern …" saves: the report of the last pass (PassReport) or of the last
// undo (UndoReport), kept until the person saves it or the next folder choice, pass or undo
// replaces it.
class SavedReport {
  public:
    virtual ~SavedReport() = default;
    // Writes the header and every row in `format` as the report at `path`, safely as
    // ReportWriter does; false when it can't be written whole, and then `path` keeps what it
    // had.
    [[nodiscard]] virtual bool Write(const std::string& path, ReportFormat format) const = 0;
};

// The report of a pass (passes/Report.h). The pass only notes what it found, a few bytes a
// file, so that it costs the pass next to nothing; the rows are made when the report is saved.
class PassReport final : public SavedReport {
  public:
    // Room for the rows of a pass over `files` files, so that no row is ever moved.
    void Reserve(std::size_t files) { rows_.reserve(files); }
    // The row of the next line of the file list: a pass evaluates every line, in order.
    void Add(const MailFileReport& report, Verdict verdict, os::SetResult reason);
    // The file list the pass went through; its first lines are the rows' paths.
    void SetPaths(LineBlock paths) { paths_ = std::move(paths); }
    // A pass of the RFC 5322 date rules: every mail without a date gets its reason (a refused
    // text is not kept, only that it was refused).
    void GiveNoDateReasons() { noDateReasons_ = true; }
    [[nodiscard]] bool Write(const std::string& path, ReportFormat format) const override;

  private:
    struct Row {
        DateTimeValue fileDate;
        std::optional<DateTimeValue> mailDate;
        std::optional<std::int32_t> days;
        std::optional<Strategy> strategy;
        bool found;
        Verdict verdict;
        os::SetResult reason;
        NoDateReason why;
    };
    LineBlock paths_;
    std::vector<Row> rows_;
    bool noDateReasons_ = false;
};

// A pass's host on the worker's thread: the file list and the threshold as they stood when
// the pass started, and the result lines through the handover; the window words what the
// pass returns once it has ended. As with the collection, the window clears the result list and
// opens its update before the worker starts, and ends the update after the last line.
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
    void Progress(std::size_t done, std::size_t total) override;
    bool StopRequested() override { return shared_.stop.load(std::memory_order_relaxed); }
    void Evaluated(std::u16string_view path, const MailFileReport& report, Verdict verdict,
                   os::SetResult reason) override {
        if (passReport != nullptr) passReport->Add(report, verdict, reason);
        if (setFolders != nullptr && verdict == Verdict::Set) setFolders->Note(NarrowName(path));
    }
    // The file list, once the pass has ended.
    [[nodiscard]] LineBlock TakeFileLines() { return std::move(fileLines_); }

    // Where the rows of the pass's report go; none when null.
    PassReport* passReport = nullptr;
    // Where the Maildir folders of the files set go; none when null.
    SetMaildirFolders* setFolders = nullptr;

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
