#include "passes/Passes.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "files/FileModDate.h"
#include "files/UpdateBracket.h"
#include "os/File.h"
#include "os/Process.h"
#include "os/Time.h"
#include "passes/Journal.h"
#include "passes/ReadAhead.h"
#include "passes/Setters.h"

namespace solvane {
namespace {

// Descriptors a pass leaves to the rest of the program, and the fewest worth sharing among
// readers (a reader's folder, a file in flight).
constexpr std::size_t kHandlesKeptFree = 16;
constexpr std::size_t kFewestForReaders = 8;

// What a pass knows of a mail file that `file` holds open (or that the look-up found not to
// be one), of which the engine found `finding`, into `report`, whose date text keeps its
// room. The file's date is read here, at the moment the pass takes the file up: it depends
// on the offset from UTC in force.
void DescribeOpenMail(const os::File& file, const MailDateFinding& finding,
                      MailFileReport& report) {
    report.found = file.LastWrite().has_value();
    report.fileDate = GetFileModDate(file);
    if (finding.dated) {
        report.sendDate = finding.sendDate;
    } else {
        report.sendDate.reset();
    }
    // A moment becomes a local time as the file's date does: with the offset in force now.
    const std::int64_t offset = os::CurrentUtcOffsetSeconds();
    report.mailDate = finding.mailDate;
    report.mailUtc.reset();
    if (finding.mailMoment) {
        report.mailDate = LocalValueOfUtc(*finding.mailMoment, offset);
        report.mailUtc = finding.mailMoment;
    } else if (report.mailDate) {
        report.mailUtc = LocalSecondsOfValue(*report.mailDate) - offset;
    }
    report.reason = finding.reason;
    report.rfcWouldDate = finding.rfcWouldDate;
    report.days.reset();
    if (report.mailDate) report.days = DayDifference(report.fileDate, *report.mailDate);
}

// A differing file: what the pass does with it depends on where its date text came from.
// Gives how setting ended (Set for a check pass, which sets nothing); `setDate` sets it.
template <typename SetDate>
os::SetResult HandleDifferingFile(std::u16string_view path, PassKind pass,
                                  const SendDateText& sendDate, PassHost& host,
                                  PassCounters& counters, const SetDate& setDate) {
    ++counters.DifferingCount;
    if (pass == PassKind::Check) {
        host.AddResult(path);
        return os::SetResult::Set;
    }
    // Only files dated from a "Date: " header are listed, whether or not setting succeeds.
    if (sendDate.strategy == Strategy::Date || sendDate.strategy == Strategy::RfcDate) {
        host.AddResult(path);
    }
    const os::SetResult result = setDate();
    if (result != os::SetResult::Set) {
        host.NotSet(path, result);
        return result;
    }
    if (sendDate.strategy == Strategy::ReceivedFallback) {
        ++counters.SetCountFallback;
    } else {
        ++counters.SetCount;
    }
    return result;
}

// A file evaluated while its batch waits for the journal: what the host hears of it later.
// Its texts lie in its batch.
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
// strings: a batch is filled and read front to back, and emptied it keeps its room for the
// next, so that a journaled file costs no allocation of its own once the batches are full
// size.
class Batch {
  public:
    [[nodiscard]] bool empty() const { return files_.empty(); }
    [[nodiscard]] std::size_t size() const { return files_.size(); }
    // Files of the batch that wait with their descriptor open.
    [[nodiscard]] std::size_t open() const { return open_; }
    [[nodiscard]] const DecidedFile& operator[](std::size_t i) const { return files_[i]; }

    // A file at the end, with its path and what was found of it. Takes the date text out of
    // `report`.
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
    // The file added last is one to set: `file`, open as it was read when `keepOpen`, else
    // kept for setting only, with the narrow form of its path, the time it has and the time
    // it gets.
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

// Files of a batch are set only once their entries are on the disk, and every batch costs
// a sync of the journal (milliseconds on a disk), which another thread waits for while the
// pass evaluates the files of the next batch. The first batch is small, so that the first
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

// One pass's work on the files of its list, each read already, in list order.
class Evaluation {
  public:
    Evaluation(PassKind pass, PassHost& host, PassCounters& counters, PassOutcome& outcome,
               std::u16string_view folder, JournalWriter* journal, DateRules rules, SecondLook look)
        : rules_(rules),
          look_(look),
          pass_(pass),
          host_(host),
          counters_(counters),
          outcome_(outcome),
          total_(host.FileLineCount()),
          pathsFrom_(host.LinesFromListing() ? os::PathFrom::Listing : os::PathFrom::Anywhere),
          folder_(pass == PassKind::Restore ? NarrowName(folder) : std::string()),
          journal_(pass == PassKind::Restore ? journal : nullptr) {}

    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;
    // A pass left by an exception may leave a batch's entries on their way to the disk, and
    // files of the batch before being set: what those threads use must outlive them, and the
    // files they set are journaled as changed and counted, so that an undo finds them all.
    ~Evaluation() {
        if (commit_.valid()) commit_.wait();
        AccountForFilesSetUnreported();
    }

    [[nodiscard]] std::size_t total() const { return total_; }
    [[nodiscard]] std::size_t done() const { return done_; }
    // Where the files are to be set: the restore pass's folder, nullptr for a check pass.
    [[nodiscard]] const os::ChosenFolder* settingIn() const {
        return pass_ == PassKind::Restore ? &folder_ : nullptr;
    }
    [[nodiscard]] os::PathFrom pathsFrom() const { return pathsFrom_; }
    [[nodiscard]] DateRules rules() const { return rules_; }
    [[nodiscard]] SecondLook look() const { return look_; }
    // A restore pass with a journal keeps files waiting for their batch's entries: of the
    // `free` descriptors, up to half for files that wait open (set through them later, as
    // they were read); the others wait for setting alone, to be looked up anew. Gives how
    // many it takes.
    std::size_t TakeDescriptorsForWaiting(std::size_t free) {
        mostOpen_ = journal_ != nullptr ? std::min(free / 2, kMostWaitingOpen) : 0;
        return mostOpen_;
    }
    // A restore pass with a journal sets the files of a batch whose entries are on the disk
    // with up to `most` setters besides its own thread (see passes/Setters.h), each with a
    // descriptor or two for the look-up below the folder: of the `free` descriptors, a
    // quarter at most. Gives how many it takes.
    std::size_t StartSetters(int most, std::size_t free) {
        if (journal_ == nullptr) return 0;
        const std::size_t count =
            std::min(most > 1 ? static_cast<std::size_t>(most) : 0, free / 4 / kPerSetter);
        setters_ = std::make_unique<Setters>(folder_, static_cast<int>(count));
        return count * kPerSetter;
    }
    // The host asked to stop, or the journal failed: no further file is evaluated.
    [[nodiscard]] bool stopped() const { return stopped_; }
    [[nodiscard]] bool journalFailed() const { return journalFailed_; }
    [[nodiscard]] bool outOfHandles() const { return outOfHandles_; }
    // Before the first file: a stop asked for while the pass was being set up.
    void AskBeforeTheFirstFile() { stopped_ = host_.StopRequested(); }

    // `narrow` is the narrow form of `path`; `finding` is what the engine found in the file.
    void operator()(std::u16string_view path, const std::string& narrow, os::File& file,
                    const MailDateFinding& finding) {
        if (stopped_) return;
        // No descriptor came free while the opener waited: the pass can't go on, and a file
        // it can't read is never passed over.
        if (file.OutOfHandles()) {
            outOfHandles_ = true;
            stopped_ = true;
            return;
        }
        ++evaluated_;
        MailFileReport& report = current_;
        DescribeOpenMail(file, finding, report);
        // No date text, or one that doesn't parse: skipped silently. The threshold is read
        // for every file, at the moment its difference is known.
        const bool differs = report.days && Differs(*report.days, host_.Threshold());
        if (journal_ == nullptr) {
            Conclude(path, narrow, file, report, differs);
            return;
        }
        Defer(path, narrow, file, report, differs);
    }

    // Sets and reports the files of the last batches, once their entries are on the disk.
    void Flush() {
        HandOn();
        Settle();
    }

  private:
    // Ends the batch being filled: the batch before it is settled, and this one's entries
    // are written and go to the disk on another thread while the pass evaluates the next
    // files. That thread alone reads the waiting batch until its entries are on the disk.
    void HandOn() {
        Settle();
        if (batch_.empty()) return;
        std::swap(waiting_, batch_);
        if (toSet_ > 0) {
            commit_ = std::async(std::launch::async, [this] {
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
                return journal_->WriteEntries(entries_, count);
            });
        }
        toSet_ = 0;
        setInBatch_ = std::min(setInBatch_ * 2, kMostSetInBatch);
    }

    // Waits until the entries of the waiting batch are on the disk, then sets and reports
    // its files not settled yet; none of them when the disk didn't take the entries.
    void Settle() {
        if (EntriesOnDisk(true)) BeginSetting();
        while (SettleNext(true)) {
        }
        waiting_.Clear();
        settled_ = 0;
        settingBegun_ = false;
        settleEnd_ = 0;
    }

    // Once the waiting batch's entries are on the disk: hands its files to set to the
    // setters, unless the pass stopped before.
    void BeginSetting() {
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

    // The host asked to stop: no file of the waiting batch is begun any more; those whose
    // setting has begun are set and reported, as the files before them.
    void EndSetting() {
        if (!settingBegun_) return;
        const std::size_t begun = setters_->EndBatch();
        settleEnd_ = begun == 0 ? 0 : fileOfJob_[begun - 1] + 1;
    }

    // True once the waiting batch's entries are on the disk (or it had none to write); with
    // `wait`, waits for them.
    bool EntriesOnDisk(bool wait) {
        if (!commit_.valid()) return true;
        if (!wait && commit_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return false;
        }
        if (!commit_.get()) {
            journalFailed_ = true;
            stopped_ = true;
        }
        return true;
    }

    // The journal learns that a file of the waiting batch was set (`result`): a time it was
    // not meant to get is recorded, so that an undo puts it back. False when the journal
    // failed. No batch's entries are on their way to the disk meanwhile.
    bool JournalSetting(std::string_view narrow, os::SetResult result, os::UtcTime left) {
        if (result == os::SetResult::TimeChanged && !journal_->RecordLeft(narrow, left)) {
            return false;
        }
        if (result == os::SetResult::Set || result == os::SetResult::TimeChanged) {
            journal_->CountChanged();
        }
        return true;
    }

    // After an exception left the pass: the files of the waiting batch whose setting had
    // begun, and the one being reported if the error came before it was counted, are set by
    // the time the setters end; each is journaled and counted as the pass would have.
    void AccountForFilesSetUnreported() noexcept {
        if (!settingBegun_ || journal_ == nullptr) return;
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
            // Left as it is: the journal holds the entries of every file set, so an undo
            // named by its journal still puts each back.
        }
    }

    // Files of the list not yet handed to the evaluation.
    [[nodiscard]] std::size_t StillToCome() const { return total_ - evaluated_; }

    // Files the pass holds open, waiting to be set.
    [[nodiscard]] std::size_t open() const { return batch_.open() + waiting_.open(); }

    // Sets and reports the next file of the waiting batch; false when none is left, or the
    // pass stopped.
    // After a stop, only files up to the last whose setting had begun. Without `wait`, only
    // a file whose setting has ended.
    bool SettleNext(bool wait) {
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
        Conclude(waiting_.PathOf(i), narrow_, decided.file, waiting_.ReportOf(i, report_),
                 decided.differs, decided.set, result, left);
        waiting_.LetGo(i);
        return true;
    }

    void Defer(std::u16string_view path, const std::string& narrow, os::File& file,
               MailFileReport& report, bool differs) {
        if (batch_.empty()) batchStart_ = std::chrono::steady_clock::now();
        // The files of the batch before are set one for each file taken into this one, once
        // their entries are on the disk: setting keeps the pace of reading, instead of the
        // readers standing idle while a whole batch is set at once. Toward the end of the
        // list, more, so that the batch before is set before the list ends.
        if (settled_ < waiting_.size() && EntriesOnDisk(false)) {
            BeginSetting();
            // One file at least; then those already set, and all while more are left than
            // files to come.
            for (bool wait = true; SettleNext(wait);) {
                wait = waiting_.size() - settled_ > StillToCome();
            }
        }
        if (stopped_) return;
        batch_.Add(path, report, differs);
        if (differs) {
            const std::optional<os::UtcTime> set = LastWriteForSetting(*report.mailDate);
            if (set && file.LastWrite()) {
                batch_.SetLast(file, narrow, *set, open() < mostOpen_);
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

    // Everything the host hears of one file, in the order of the pass without a journal.
    // A file of a journal's batch gets the very time its entry holds (`journaled`).
    void Conclude(std::u16string_view path, const std::string& narrow, const os::File& file,
                  const MailFileReport& report, bool differs,
                  std::optional<os::UtcTime> journaled = std::nullopt,
                  std::optional<os::SetResult> setAlready = std::nullopt, os::UtcTime left = {}) {
        Verdict verdict = report.days ? Verdict::Within : Verdict::NoDate;
        if (verdict == Verdict::NoDate) {
            ++counters_.UndatedCount;
            if (report.rfcWouldDate) ++counters_.RfcDatableCount;
        }
        os::SetResult result = os::SetResult::Set;
        if (differs) {
            result = HandleDifferingFile(path, pass_, *report.sendDate, host_, counters_, [&] {
                if (setAlready) return *setAlready;
                if (journaled) return folder_.SetLastWrite(file, narrow, *journaled, &left);
                return SetFileModDate(folder_, file, narrow, *report.mailDate);
            });
            if (journaled && journal_ != nullptr && !JournalSetting(narrow, result, left)) {
                journalFailed_ = true;
                stopped_ = true;
                EndSetting();
            }
            if (pass_ == PassKind::Check) {
                verdict = Verdict::Differs;
            } else {
                verdict = result == os::SetResult::Set ? Verdict::Set : Verdict::NotSet;
            }
        }
        unaccounted_.reset();
        if (verdict == Verdict::NoDate) outcome_.undated.Add(report.reason);
        if (verdict == Verdict::NotSet) outcome_.notSet.Add(result);
        host_.Evaluated(path, report, verdict, result);
        host_.Progress(++done_, total_);
        // A stop asked for after the last file changes nothing: the pass is done. Once
        // stopped, the files whose setting had begun are still reported, without asking.
        if (done_ < total_ && !stopped_) {
            stopped_ = host_.StopRequested();
            if (stopped_) EndSetting();
        }
    }

    DateRules rules_;
    SecondLook look_;
    PassKind pass_;
    PassHost& host_;
    PassCounters& counters_;
    PassOutcome& outcome_;  // its tallies
    std::size_t total_;
    os::PathFrom pathsFrom_;     // where the host's lines come from
    os::ChosenFolder folder_;    // where the restore pass may set dates
    JournalWriter* journal_;     // only for a restore pass
    std::size_t evaluated_ = 0;  // files handed to the evaluation so far
    std::size_t done_ = 0;
    bool stopped_ = false;
    bool journalFailed_ = false;
    bool outOfHandles_ = false;
    Batch batch_;               // being filled
    Batch waiting_;             // handed on: its entries are on their way to the disk
    std::size_t settled_ = 0;   // the files of waiting_ set and reported so far
    std::future<bool> commit_;  // writes waiting_'s entries; true once they are on it
    std::string entries_;       // their text, made on commit_'s thread
    MailFileReport current_;    // of the file being evaluated
    std::string narrow_;        // of the file being settled
    MailFileReport report_;     // of the file being settled
    std::size_t toSet_ = 0;
    std::size_t setInBatch_ = kFirstSetInBatch;  // files to set that end this batch
    std::size_t mostOpen_ = 0;                   // files waiting with their descriptor
    std::chrono::steady_clock::time_point batchStart_;
    // Set the waiting batch's files once its entries are on the disk; gone before the
    // batches and the folder they set in.
    std::unique_ptr<Setters> setters_;
    bool settingBegun_ = false;           // the waiting batch's files were handed to them
    std::vector<std::size_t> jobOf_;      // the setters' number of each of its files to set
    std::vector<std::size_t> fileOfJob_;  // and the other way round
    std::size_t settleEnd_ = 0;           // after a stop: the files of it still reported
    // The file of the waiting batch being reported whose setting is not yet journaled and
    // counted.
    std::optional<std::size_t> unaccounted_;
};

// Reads, decides and sets one file after the other on this thread alone.
void WalkOneByOne(PassHost& host, Evaluation& evaluate) {
    os::FileOpener opener;
    std::string path;
    MailDateBuffers buffers;
    MailDateFinding finding;
    host.ForEachFileLineWithNarrow([&](std::u16string_view line, std::string_view narrow) {
        if (evaluate.stopped()) return;
        path.assign(narrow);
        os::File file =
            OpenWhenHandlesAreFree(opener, evaluate.settingIn(), evaluate.pathsFrom(), path);
        ReadMailDate(file, evaluate.rules(), evaluate.look(), buffers, finding);
        evaluate(line, path, file, finding);
    });
}

// The same with `readers` threads reading the files ahead of the evaluation, keeping at
// most `mostOpen` files open. After a stop nothing more is queued, and the files read ahead
// are closed unused when `ahead` ends.
void WalkWithReaders(PassHost& host, Evaluation& evaluate, int readers, std::size_t mostOpen) {
    ReadAhead ahead(readers, mostOpen, evaluate.settingIn(), evaluate.pathsFrom(), evaluate.rules(),
                    evaluate.look());
    const ReadAhead::Take take = [&evaluate](ReadMail& mail) {
        evaluate(mail.path, mail.narrowPath, mail.file, mail.finding);
    };
    host.ForEachFileLineWithNarrow([&](std::u16string_view line, std::string_view narrow) {
        if (!evaluate.stopped()) ahead.Add(line, narrow, take);
    });
    if (!evaluate.stopped()) ahead.Finish(take);
}

}  // namespace

void PassHost::ForEachFileLineWithNarrow(
    const std::function<void(std::u16string_view line, std::string_view narrow)>& use) {
    std::string narrow;
    ForEachFileLine([&](std::u16string_view line) {
        NarrowNameInto(narrow, line);
        use(line, narrow);
    });
}

std::optional<HandleShortage> TooFewHandles() {
    const std::optional<std::size_t> limit = os::HandleLimit();
    const std::size_t spare = os::SpareHandles();
    if (!limit || spare >= kFewestSpareHandles) return std::nullopt;
    const std::size_t open = *limit > spare ? *limit - spare : 0;
    return HandleShortage{*limit, open + kFewestSpareHandles};
}

MailFileReport DescribeMailFile(std::u16string_view path, DateRules rules) {
    os::FileOpener opener;
    const os::File file = opener.Open(NarrowName(path));
    MailDateBuffers buffers;
    MailDateFinding finding;
    ReadMailDate(file, rules, SecondLook::None, buffers, finding);
    MailFileReport report;
    DescribeOpenMail(file, finding, report);
    return report;
}

PassOutcome RunPass(PassKind pass, PassHost& host, PassCounters& counters,
                    std::u16string_view folder, int readers, JournalWriter* journal,
                    DateRules rules, SecondLook look) {
    host.ClearResults();
    counters.DifferingCount = 0;
    counters.SetCount = 0;
    counters.SetCountFallback = 0;
    counters.UndatedCount = 0;
    counters.RfcDatableCount = 0;

    PassOutcome outcome;
    outcome.pass = pass;
    Evaluation evaluate(pass, host, counters, outcome, folder, journal, rules,
                        rules == DateRules::Classic ? look : SecondLook::None);
    outcome.total = evaluate.total();
    if (evaluate.total() == 0) {
        outcome.end = PassEnd::NoFiles;
        outcome.counters = counters;
        return outcome;
    }
    evaluate.AskBeforeTheFirstFile();
    {
        const UpdateBracket bracket(host, &PassHost::BeginResults, &PassHost::EndResults);
        // The descriptors the program has spare now, less those kept for what it opens
        // besides the mail files (the folder and the file a date is set through, the
        // window's own). A journaled restore's setters take up to a quarter, files waiting
        // in its batches may keep up to half of the rest, the readers get what remains. Too few for
        // readers: one by one. (Windows has no such limit worth the name.)
        const std::size_t spare = os::SpareHandles();
        const std::size_t free = spare > kHandlesKeptFree ? spare - kHandlesKeptFree : 0;
        const std::size_t unset = free - evaluate.StartSetters(readers, free);
        const std::size_t mostOpen = unset - evaluate.TakeDescriptorsForWaiting(unset);
        if (readers <= 1 || mostOpen < kFewestForReaders) {
            WalkOneByOne(host, evaluate);
        } else {
            WalkWithReaders(host, evaluate, readers, mostOpen);
        }
        evaluate.Flush();
    }
    outcome.counters = counters;
    outcome.done = evaluate.done();
    if (evaluate.journalFailed()) {
        outcome.end = PassEnd::JournalFailed;
    } else if (evaluate.outOfHandles()) {
        outcome.end = PassEnd::OutOfHandles;
    } else if (evaluate.stopped()) {
        outcome.end = PassEnd::Stopped;
    }
    return outcome;
}

}  // namespace solvane
