// The journaled restore's pipeline: batches of decided files, their entries written and
// synced on one committer thread, their files set once the entries are on the disk.
//
// A restore pass with a journal hands every file it has decided to the pipeline, in list
// order. The pipeline gathers them in a batch; once the batch ends, the committer writes
// the entries of its files to set and syncs them while the pass decides the files of the
// next batch. Once they are on the disk, the setters (passes/Setters.h) set the batch's
// files, and the pass hears of each file in list order, through Reporter, with what its
// setting gave: exactly what it would hear without a journal. A restore without a journal
// whose host never stops it (PassHost::MayStop) batches its files the same way for the
// setters, with no entries to write: each batch may be set at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/Paths.h"
#include "os/File.h"
#include "os/Time.h"
#include "passes/Passes.h"
#include "passes/Setters.h"

namespace solvane {

class JournalWriter;

class JournalPipeline {
  public:
    // A file whose batch's entries are on the disk (or that had none), as the pass decided
    // it: what the pass tells its host of it, in list order.
    struct Settled {
        std::u16string_view path;
        const std::string& narrow;
        const os::File& file;
        const MailFileReport& report;
        bool differs;
        // For a file to set: the time its entry gives it, and how the setters set it, when
        // they did (else the pass sets it itself), with the time a file whose file system
        // kept a third one was left with (os::SetResult::TimeChanged).
        std::optional<os::UtcTime> set;
        std::optional<os::SetResult> result;
        os::UtcTime left;
    };
    // Where the settled files go: the pass, which lists, counts and reports them, and for a
    // file to set calls Record once its setting is known.
    class Reporter {
      public:
        virtual void Report(const Settled& file) = 0;

      protected:
        ~Reporter() = default;
    };

    // A pipeline for the restore pass over `total` files into `journal` (nullptr: none),
    // setting in `folder` and counting into `counters`; all of them outlive it.
    JournalPipeline(JournalWriter* journal, const os::ChosenFolder& folder, PassCounters& counters,
                    Reporter& reporter, std::size_t total);
    // Also when an exception leaves the pass: waits for entries on their way to the disk and
    // ends the committer; the files the setters had set that the pass did not report are
    // journaled as changed and counted, so that an undo finds them all.
    ~JournalPipeline();
    JournalPipeline(const JournalPipeline&) = delete;
    JournalPipeline& operator=(const JournalPipeline&) = delete;

    // Of the `free` descriptors, up to half for files that wait open for their batch's
    // entries (set through them later, as they were read); the others wait for setting
    // alone, to be looked up anew. Gives how many it takes.
    std::size_t TakeDescriptorsForWaiting(std::size_t free);
    // Sets the files of a batch whose entries are on the disk with up to `most` setters
    // besides the pass's own thread, each with a descriptor or two for the look-up below the
    // folder: of the `free` descriptors, a quarter at most. Gives how many it takes.
    std::size_t StartSetters(int most, std::size_t free);

    // The next file of the list, decided: `path` in both its forms, `file` the file as
    // read, `report` what was found of it (its date text is taken out), `differs` whether
    // its date is to be set. Files of the batch before may be reported meanwhile; once the
    // pass stopped, the file is left out.
    void Add(PathPair path, os::File& file, MailFileReport& report, bool differs);
    // After the last file: ends the last batch and reports the files of the last batches,
    // once their entries are on the disk.
    void Flush();

    // The file being reported was set (`result`, leaving `left` for TimeChanged): the
    // journal learns of a time it was not meant to get and counts it as changed. When the
    // journal fails the pass stops.
    void Record(std::string_view narrow, os::SetResult result, os::UtcTime left);
    // The pass stops: no file of the waiting batch is begun any more; those whose setting
    // has begun are set and reported, as the files before them.
    void Stop();
    [[nodiscard]] bool stopped() const { return stopped_; }
    // The journal took no more entries (then also stopped).
    [[nodiscard]] bool journalFailed() const { return journalFailed_; }
    // Whether the batches' entries go to a journal.
    [[nodiscard]] bool journaled() const { return journal_ != nullptr; }

  private:
    // A file decided while its batch waits for the journal. Its texts lie in its batch.
    struct DecidedFile {
        MailFileReport report;  // with its date text left empty
        bool differs = false;
        std::size_t pathEnd = 0;  // where its texts end in the batch's
        std::size_t narrowEnd = 0;
        std::size_t textEnd = 0;
        // For a file to set, as its journal entry has them: the file, open or kept for
        // setting (see os::File::KeepOnlyForSetting), the time it had and the time it gets.
        os::File file;
        bool open = false;
        os::UtcTime before;
        std::optional<os::UtcTime> set;
    };

    // The files of one batch, in list order, with their texts one behind the other in a few
    // strings: a batch is filled and read front to back, and emptied it keeps its room for
    // the next, so that a journaled file costs no allocation of its own once the batches
    // are full size.
    class Batch {
      public:
        [[nodiscard]] bool empty() const { return files_.empty(); }
        [[nodiscard]] std::size_t size() const { return files_.size(); }
        // Files of the batch that wait with their descriptor open.
        [[nodiscard]] std::size_t open() const { return open_; }
        [[nodiscard]] const DecidedFile& operator[](std::size_t i) const { return files_[i]; }

        // A file at the end, with its path and what was found of it. Takes the date text out
        // of `report`.
        void Add(std::u16string_view path, MailFileReport& report, bool differs) {
            paths_.append(path);
            if (report.sendDate) {
                texts_.append(report.sendDate->text);
                report.sendDate->text.clear();
            }
            DecidedFile& file = files_.emplace_back();
            file.report = report;
            file.differs = differs;
            file.pathEnd = paths_.size();
            file.narrowEnd = narrows_.size();
            file.textEnd = texts_.size();
        }
        // The file added last is one to set: `file`, open as it was read when `keepOpen`,
        // else kept for setting only, with the narrow form of its path, the time it has and
        // the time it gets.
        void SetLast(os::File& file, std::string_view narrow, os::UtcTime set, bool keepOpen) {
            DecidedFile& last = files_.back();
            narrows_.append(narrow);
            last.narrowEnd = narrows_.size();
            last.before = *file.LastWrite();
            last.set = set;
            if (keepOpen) {
                last.open = true;
                ++open_;
            } else {
                file.KeepOnlyForSetting();
            }
            last.file = std::move(file);
        }

        [[nodiscard]] std::u16string_view PathOf(std::size_t i) const {
            return Slice(paths_, &DecidedFile::pathEnd, i);
        }
        // Only for a file to set.
        [[nodiscard]] std::string_view NarrowOf(std::size_t i) const {
            return Slice(narrows_, &DecidedFile::narrowEnd, i);
        }
        // The report of file `i` with its date text, in `into`, whose room serves again.
        const MailFileReport& ReportOf(std::size_t i, MailFileReport& into) const {
            into = files_[i].report;
            if (into.sendDate) into.sendDate->text.assign(Slice(texts_, &DecidedFile::textEnd, i));
            return into;
        }

        // Lets go of file `i`: closes it (on Windows, also the handle kept for setting).
        void LetGo(std::size_t i) {
            files_[i].file = os::File();
            if (std::exchange(files_[i].open, false)) --open_;
        }
        // Lets go of the files and empties the batch.
        void Clear() {
            open_ = 0;
            files_.clear();
            paths_.clear();
            narrows_.clear();
            texts_.clear();
        }

      private:
        template <typename Text>
        [[nodiscard]] std::basic_string_view<typename Text::value_type> Slice(
            const Text& text, std::size_t DecidedFile::*end, std::size_t i) const {
            const std::size_t begin = i == 0 ? 0 : files_[i - 1].*end;
            return std::basic_string_view<typename Text::value_type>(text).substr(
                begin, files_[i].*end - begin);
        }

        std::vector<DecidedFile> files_;
        std::size_t open_ = 0;
        std::u16string paths_;
        std::string narrows_;
        std::u16string texts_;
    };

    void HandOn();
    void Settle();
    void BeginSetting();
    void EndSetting();
    bool EntriesOnDisk(bool wait);
    bool SettleNext(bool wait);
    bool JournalSetting(std::string_view narrow, os::SetResult result, os::UtcTime left);
    void AccountForFilesSetUnreported() noexcept;
    void Commit();
    [[nodiscard]] std::size_t StillToCome() const { return total_ - taken_; }
    [[nodiscard]] std::size_t open() const { return batch_.open() + waiting_.open(); }

    // Who writes what, and under what: see the table at the head of JournalPipeline.cpp.
    JournalWriter* journal_;  // nullptr for a restore without one
    const os::ChosenFolder& folder_;
    PassCounters& counters_;
    Reporter& reporter_;
    std::size_t total_;
    std::size_t taken_ = 0;  // files handed to Add so far
    bool stopped_ = false;
    bool journalFailed_ = false;
    Batch batch_;              // being filled
    Batch waiting_;            // handed on: its entries are on their way to the disk
    std::size_t settled_ = 0;  // the files of waiting_ set and reported so far
    std::string narrow_;       // of the file being settled
    MailFileReport report_;    // of the file being settled
    std::size_t toSet_ = 0;
    std::size_t setInBatch_;    // files to set that end this batch
    std::size_t mostOpen_ = 0;  // files waiting with their descriptor
    std::chrono::steady_clock::time_point batchStart_;

    // The committer and what it shares with the pass.
    bool committing_ = false;  // waiting_'s entries were handed over, the outcome not taken
    std::string entries_;      // their text, made on the committer's thread
    std::mutex lock_;
    std::condition_variable handed_;  // the committer waits here for a batch, or the end
    std::condition_variable onDisk_;  // the pass waits here for the entries of one
    bool toWrite_ = false;            // waiting_'s entries are to be written
    // They were written: `writtenOk_` says how. Set under the lock; the pass looks without
    // it whether they are.
    std::atomic<bool> written_ = false;
    bool writtenOk_ = false;
    std::exception_ptr writeFailure_;  // what the committer's writing threw
    bool ending_ = false;
    std::thread committer_;  // started with the first batch that has entries

    // Set the waiting batch's files once its entries are on the disk; gone before the
    // batches they set.
    std::unique_ptr<Setters> setters_;
    bool settingBegun_ = false;           // the waiting batch's files were handed to them
    std::vector<std::size_t> jobOf_;      // the setters' number of each of its files to set
    std::vector<std::size_t> fileOfJob_;  // and the other way round
    std::size_t settleEnd_ = 0;           // after a stop: the files of it still reported
    // The file of the waiting batch being reported whose setting is not yet journaled and
    // counted.
    std::optional<std::size_t> unaccounted_;
};

}  // namespace solvane
