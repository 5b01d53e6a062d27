// The journal pipeline: the pass's thread and one committer, one lock, two condition
// variables, predicate waits; the setters are a pool of their own (passes/Setters.cpp).
//
// Who writes which shared value, and under what:
//
//   value                  written by                           guarded by
//   waiting_               the pass: it swaps a batch in,       the hand-over: the lock that
//                          settles and clears it; the           sets toWrite_ and the one
//                          committer only reads it, between     that sets written_; the pass
//                          toWrite_ and written_                reads only its size and open
//                                                                count meanwhile
//   entries_               the committer alone                  none: never shared
//   journal_               the committer (WriteEntries),        the same hand-over: the pass
//                          between toWrite_ and written_; the   records and counts only once
//                          pass (RecordLeft, CountChanged)      it took the entries' outcome
//                          otherwise
//   toWrite_               the pass (set), the committer        the lock
//                          (clear, as it writes)
//   written_, writtenOk_,  the committer (set), the pass        the lock; the pass also looks
//   writeFailure_          (clear, as it takes the outcome)     at written_ without it (an
//                                                                atomic), then takes the
//                                                                outcome under the lock
//   ending_                the destructor                       the lock
//   committer_             the pass (starts it), the            none: only the pass's
//                          destructor (joins it)                thread touches it
//   batch_, settled_,      the pass alone                       none: never shared
//   committing_, toSet_,
//   setInBatch_, mostOpen_,
//   batchStart_, stopped_,
//   journalFailed_,
//   settingBegun_, jobOf_,
//   fileOfJob_, settleEnd_,
//   unaccounted_, taken_,
//   narrow_, report_
//
// Writing and syncing the entries happen outside the lock, on the committer alone; what it
// found is published under the lock, so the pass that sees written_ set sees the batch's
// entries on the disk and the journal as the committer left it.
#include "passes/JournalPipeline.h"

#include <algorithm>
#include <utility>

#include "files/FileModDate.h"
#include "os/File.h"
#include "os/Time.h"
#include "passes/Journal.h"

namespace solvane {
namespace {

// Files of a batch are set only once their entries are on the disk, and every batch costs
// a sync of the journal (milliseconds on a disk), which the committer waits for while the
// pass decides the files of the next batch. The first batch is small, so that the first
// files are set and heard of soon; each one after it may hold twice as many files to set,
// up to a size that still finds the files of a batch in the system's caches when they are
// set. A batch also ends after so many files in all, or so much time, whichever comes
// first; but not before the entries of the batch before are on the disk, unless it holds
// so many files in all. Toward the end of the list a batch ends once it holds as many files
// as are still to come: the last batches shrink by half each, and the last one, set after
// the last sync with nothing else left to do, is small.
constexpr std::size_t kFirstSetInBatch = 16;
constexpr std::size_t kMostSetInBatch = 4096;
// Files of a journaled restore that wait to be set with their descriptor open, when the
// process may open that many: those of the batch waiting for its entries and of the one
// being filled.
constexpr std::size_t kMostWaitingOpen = 2 * kMostSetInBatch;
// Files of the list a batch takes in all, set or not, even before the entries of the batch
// before are on the disk.
constexpr std::size_t kMostLookedAtInBatch = 32768;
constexpr std::chrono::milliseconds kLongestBatch{200};
// Descriptors a setter may hold at once: the file looked up below the folder, and a folder
// on the way where the kernel can't look up beneath one.
constexpr std::size_t kPerSetter = 2;

}  // namespace

JournalPipeline::JournalPipeline(JournalWriter* journal, const os::ChosenFolder& folder,
                                 PassCounters& counters, Reporter& reporter, std::size_t total)
    : journal_(journal),
      folder_(folder),
      counters_(counters),
      reporter_(reporter),
      total_(total),
      setInBatch_(kFirstSetInBatch) {}

JournalPipeline::~JournalPipeline() {
    if (committer_.joinable()) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            ending_ = true;
        }
        handed_.notify_one();
        committer_.join();
    }
    AccountForFilesSetUnreported();
}

std::size_t JournalPipeline::TakeDescriptorsForWaiting(std::size_t free) {
    mostOpen_ = std::min(free / 2, kMostWaitingOpen);
    return mostOpen_;
}

std::size_t JournalPipeline::StartSetters(int most, std::size_t free) {
    const std::size_t count =
        std::min(most > 1 ? static_cast<std::size_t>(most) : 0, free / 4 / kPerSetter);
    setters_ = std::make_unique<Setters>(folder_, static_cast<int>(count));
    return count * kPerSetter;
}

void JournalPipeline::Add(PathPair path, os::File& file, MailFileReport& report, bool differs) {
    ++taken_;
    if (batch_.empty()) batchStart_ = std::chrono::steady_clock::now();
    // The files of the batch before are set one for each file taken into this one, once
    // their entries are on the disk: setting keeps the pace of reading, instead of the
    // readers standing idle while a whole batch is set at once. Toward the end of the list,
    // more, so that the batch before is set before the list ends.
    if (settled_ < waiting_.size() && EntriesOnDisk(false)) {
        BeginSetting();
        // One file at least; then those already set, and all while more are left than files
        // to come.
        for (bool wait = true; SettleNext(wait);) {
            wait = waiting_.size() - settled_ > StillToCome();
        }
    }
    if (stopped_) return;
    batch_.Add(path.shown, report, differs);
    if (differs) {
        const std::optional<os::UtcTime> set = LastWriteForSetting(*report.mailDate);
        if (set && file.LastWrite()) {
            batch_.SetLast(file, path.system, *set, open() < mostOpen_);
            ++toSet_;
        }
    }
    // While the entries of the batch before are still on their way to the disk, this one
    // goes on growing rather than the pass waiting for them, up to its largest size.
    const bool full = toSet_ >= setInBatch_ ||
                      batch_.size() >= std::max(StillToCome(), kFirstSetInBatch) ||
                      std::chrono::steady_clock::now() - batchStart_ >= kLongestBatch;
    if ((full && EntriesOnDisk(false)) || batch_.size() >= kMostLookedAtInBatch) HandOn();
}

void JournalPipeline::Flush() {
    HandOn();
    Settle();
}

void JournalPipeline::Record(std::string_view narrow, os::SetResult result, os::UtcTime left) {
    if (!JournalSetting(narrow, result, left)) {
        journalFailed_ = true;
        stopped_ = true;
        EndSetting();
    }
    unaccounted_.reset();
}

void JournalPipeline::Stop() {
    stopped_ = true;
    EndSetting();
}

// Ends the batch being filled: the batch before it is settled, and this one's entries go to
// the committer, which writes them and syncs them while the pass decides the next files.
void JournalPipeline::HandOn() {
    Settle();
    if (batch_.empty()) return;
    std::swap(waiting_, batch_);
    // Without a journal the batch's files may be set at once.
    if (toSet_ > 0 && journal_ != nullptr) {
        if (!committer_.joinable()) committer_ = std::thread([this] { Commit(); });
        {
            const std::lock_guard<std::mutex> hold(lock_);
            toWrite_ = true;
        }
        committing_ = true;
        handed_.notify_one();
    }
    toSet_ = 0;
    setInBatch_ = std::min(setInBatch_ * 2, kMostSetInBatch);
}

// The committer's thread: writes the entries of each batch handed to it, until the pipeline
// ends; a batch handed over before is written first.
void JournalPipeline::Commit() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        handed_.wait(hold, [this] { return toWrite_ || ending_; });
        if (!toWrite_) return;
        toWrite_ = false;
        hold.unlock();
        bool ok = false;
        std::exception_ptr failure;
        try {
            entries_.clear();
            std::size_t count = 0;
            for (std::size_t i = 0; i < waiting_.size(); ++i) {
                const DecidedFile& file = waiting_[i];
                if (file.set) {
                    JournalWriter::AppendEntry(entries_, waiting_.NarrowOf(i), file.before,
                                               *file.set);
                    ++count;
                }
            }
            ok = journal_->WriteEntries(entries_, count);
        } catch (...) {
            failure = std::current_exception();
        }
        hold.lock();
        writtenOk_ = ok;
        writeFailure_ = failure;
        written_.store(true, std::memory_order_release);
        onDisk_.notify_one();
    }
}

// Waits until the entries of the waiting batch are on the disk, then sets and reports its
// files not settled yet; none of them when the disk didn't take the entries.
void JournalPipeline::Settle() {
    if (EntriesOnDisk(true)) BeginSetting();
    while (SettleNext(true)) {
    }
    waiting_.Clear();
    settled_ = 0;
    settingBegun_ = false;
    settleEnd_ = 0;
}

// Once the waiting batch's entries are on the disk: hands its files to set to the setters,
// unless the pass stopped before.
void JournalPipeline::BeginSetting() {
    if (settingBegun_ || stopped_ || !setters_) return;
    settingBegun_ = true;
    std::vector<Setters::Job> jobs;
    jobOf_.assign(waiting_.size(), 0);
    fileOfJob_.clear();
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        const DecidedFile& file = waiting_[i];
        if (!file.set) continue;
        jobOf_[i] = jobs.size();
        fileOfJob_.push_back(i);
        jobs.push_back({&file.file, waiting_.NarrowOf(i), *file.set});
    }
    setters_->Begin(std::move(jobs));
}

// No file of the waiting batch is begun any more; those whose setting has begun are set and
// reported, as the files before them.
void JournalPipeline::EndSetting() {
    if (!settingBegun_) return;
    const std::size_t begun = setters_->EndBatch();
    settleEnd_ = begun == 0 ? 0 : fileOfJob_[begun - 1] + 1;
}

// True once the waiting batch's entries are on the disk (or it had none to write); with
// `wait`, waits for them. What the committer's writing threw is thrown here.
bool JournalPipeline::EntriesOnDisk(bool wait) {
    if (!committing_) return true;
    // A look without the lock while the pass goes on deciding files.
    if (!wait && !written_.load(std::memory_order_acquire)) return false;
    bool ok = false;
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> hold(lock_);
        onDisk_.wait(hold, [this] { return written_.load(std::memory_order_relaxed); });
        written_.store(false, std::memory_order_relaxed);
        ok = writtenOk_;
        failure = std::exchange(writeFailure_, nullptr);
    }
    committing_ = false;
    if (failure) std::rethrow_exception(failure);
    if (!ok) {
        journalFailed_ = true;
        stopped_ = true;
    }
    return true;
}

// The journal learns that a file of the waiting batch was set (`result`): a time it was not
// meant to get is recorded, so that an undo puts it back. False when the journal failed. No
// batch's entries are on their way to the disk meanwhile.
bool JournalPipeline::JournalSetting(std::string_view narrow, os::SetResult result,
                                     os::UtcTime left) {
    if (journal_ == nullptr) return true;
    if (result == os::SetResult::TimeChanged && !journal_->RecordLeft(narrow, left)) {
        return false;
    }
    if (result == os::SetResult::Set || result == os::SetResult::TimeChanged) {
        journal_->CountChanged();
    }
    return true;
}

// After an exception left the pass: the files of the waiting batch whose setting had begun,
// and the one being reported if the error came before it was counted, are set by the time
// the setters end; each is journaled and counted as the pass would have.
void JournalPipeline::AccountForFilesSetUnreported() noexcept {
    if (!settingBegun_) return;
    try {
        const std::size_t begun = setters_->EndBatch();
        for (std::size_t i = unaccounted_.value_or(settled_); i < waiting_.size(); ++i) {
            if (!waiting_[i].set) continue;
            if (jobOf_[i] >= begun) break;
            os::SetResult result = os::SetResult::Failed;
            try {
                result = setters_->Result(jobOf_[i]);
            } catch (...) {
                continue;
            }
            if (!JournalSetting(waiting_.NarrowOf(i), result, setters_->LeftWith(jobOf_[i]))) {
                return;
            }
            if (result != os::SetResult::Set) continue;
            const Strategy strategy = waiting_.ReportOf(i, report_).sendDate->strategy;
            ++(strategy == Strategy::ReceivedFallback ? counters_.SetCountFallback
                                                      : counters_.SetCount);
        }
    } catch (...) {
        // Left as it is: the journal holds the entries of every file set, so an undo named
        // by its journal still puts each back.
    }
}

// Sets and reports the next file of the waiting batch; false when none is left, or the pass
// stopped. After a stop, only files up to the last whose setting had begun. Without `wait`,
// only a file whose setting has ended.
bool JournalPipeline::SettleNext(bool wait) {
    if (settled_ == waiting_.size() || (stopped_ && settled_ >= settleEnd_)) return false;
    const std::size_t i = settled_;
    const DecidedFile& decided = waiting_[i];
    std::optional<os::SetResult> result;
    os::UtcTime left;
    if (decided.set && settingBegun_) {
        if (!wait && !setters_->Ready(jobOf_[i])) return false;
        result = setters_->Result(jobOf_[i]);
        left = setters_->LeftWith(jobOf_[i]);
    }
    ++settled_;
    if (result) unaccounted_ = i;
    narrow_.assign(waiting_.NarrowOf(i));
    reporter_.Report({waiting_.PathOf(i), narrow_, decided.file, waiting_.ReportOf(i, report_),
                      decided.differs, decided.set, result, left});
    waiting_.LetGo(i);
    return true;
}

}  // namespace solvane
