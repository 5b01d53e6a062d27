#include "passes/Passes.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <utility>

#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "engine/Text.h"
#include "files/FileModDate.h"
#include "files/UpdateBracket.h"
#include "os/Os.h"
#include "passes/Journal.h"
#include "passes/ReadAhead.h"

namespace solvane {
namespace {

std::u16string Decimal(std::int64_t n) {
    return FromAscii(std::to_string(n));
}

// Descriptors a pass leaves to the rest of the program, and the fewest worth sharing among
// readers (a reader's folder, a file in flight).
constexpr std::size_t kHandlesKeptFree = 16;
constexpr std::size_t kFewestForReaders = 8;

// What the engine finds out about a mail file that `file` holds open (or that the look-up
// found not to be one), whose excerpt is `excerpt`. The Received fallback reads the same
// open file again into `again`, whatever its name names by then.
MailFileReport DescribeOpenMail(const os::File& file, std::string_view excerpt,
                                ExcerptBuffer& again) {
    MailFileReport report;
    report.found = file.LastWrite().has_value();
    report.fileDate = GetFileModDate(file);
    const ExcerptRereader reread = [&file, &again] {
        return Textdatei_AnfangsTeil_Einlesen(file, again);
    };
    report.sendDate = ExtractSendDate(excerpt, reread);
    if (!report.sendDate) return report;
    report.mailDate = ParseMailDate(report.sendDate->text);
    if (!report.mailDate) return report;
    report.days = DayDifference(report.fileDate, *report.mailDate);
    return report;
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
    if (sendDate.strategy == Strategy::Date) host.AddResult(path);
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
struct DecidedFile {
    std::u16string path;
    MailFileReport report;
    bool differs = false;
    // For a file to set, as its journal entry has them: kept for setting (see
    // os::File::KeepOnlyForSetting), its path's narrow form, and the time it gets.
    os::File file;
    std::string narrowPath;
    std::optional<os::UtcTime> set;
};

// The files of one batch, in list order. Emptied, it keeps its files' strings for the next
// batch: a journaled file costs no allocation of its own once the batches are full size.
class Batch {
  public:
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    DecidedFile& operator[](std::size_t i) { return files_[i]; }
    // A file at the end, with its path, report and time to set to be filled in.
    DecidedFile& Add() {
        if (size_ == files_.size()) files_.emplace_back();
        DecidedFile& file = files_[size_++];
        file.set.reset();
        return file;
    }
    // Lets go of the files (on Windows, the handles kept for setting) and empties the batch.
    void Clear() {
        for (std::size_t i = 0; i < size_; ++i) files_[i].file = os::File();
        size_ = 0;
    }

  private:
    std::vector<DecidedFile> files_;
    std::size_t size_ = 0;
};

// Files of a batch are set only once their entries are on the disk, and every batch costs
// a sync of the journal (milliseconds on a disk), which another thread waits for while the
// pass evaluates the files of the next batch. The first batch is small, so that the first
// files are set and heard of soon; each one after it may hold twice as many files to set,
// up to a size that still finds the files of a batch in the system's caches when they are
// set. A batch also ends after so many files in all, or so much time, whichever comes
// first.
constexpr std::size_t kFirstSetInBatch = 16;
constexpr std::size_t kMostSetInBatch = 4096;
constexpr std::size_t kMostInBatch = 32768;
constexpr std::chrono::milliseconds kLongestBatch{200};

// One pass's work on the files of its list, each read already, in list order.
class Evaluation {
  public:
    Evaluation(PassKind pass, PassHost& host, PassCounters& counters, std::u16string_view folder,
               JournalWriter* journal)
        : pass_(pass),
          host_(host),
          counters_(counters),
          total_(host.FileLineCount()),
          folder_(pass == PassKind::Restore ? NarrowName(folder) : std::string()),
          journal_(pass == PassKind::Restore ? journal : nullptr) {}

    [[nodiscard]] std::size_t total() const { return total_; }
    [[nodiscard]] std::size_t done() const { return done_; }
    // The host asked to stop, or the journal failed: no further file is evaluated.
    [[nodiscard]] bool stopped() const { return stopped_; }
    [[nodiscard]] bool journalFailed() const { return journalFailed_; }
    // Before the first file: a stop asked for while the pass was being set up.
    void AskBeforeTheFirstFile() { stopped_ = host_.StopRequested(); }

    void operator()(std::u16string_view path, os::File& file, std::string_view excerpt) {
        if (stopped_) return;
        MailFileReport report = DescribeOpenMail(file, excerpt, again_);
        // No date text, or one that doesn't parse: skipped silently. The threshold is read
        // for every file, at the moment its difference is known.
        const bool differs = report.days && Differs(*report.days, host_.Threshold());
        if (journal_ == nullptr) {
            Conclude(path, file, report, differs);
            return;
        }
        Defer(path, file, std::move(report), differs);
    }

    // Sets and reports the files of the last batches, once their entries are on the disk.
    void Flush() {
        HandOn();
        Settle();
    }

  private:
    // Ends the batch being filled: the batch before it is settled, and this one's entries
    // go to the disk on another thread while the pass evaluates the next files.
    void HandOn() {
        Settle();
        if (batch_.empty()) return;
        std::swap(waiting_, batch_);
        if (toSet_ > 0) {
            commit_ =
                std::async(std::launch::async, [journal = journal_, text = journal_->TakeBatch()] {
                    return journal->WriteBatch(text);
                });
        }
        toSet_ = 0;
        setInBatch_ = std::min(setInBatch_ * 2, kMostSetInBatch);
    }

    // Waits until the entries of the waiting batch are on the disk, then sets and reports
    // its files not settled yet; none of them when the disk didn't take the entries.
    void Settle() {
        (void)EntriesOnDisk(true);
        while (SettleNext()) {
        }
        waiting_.Clear();
        settled_ = 0;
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

    // Sets and reports the next file of the waiting batch; false when none is left, or the
    // pass stopped.
    bool SettleNext() {
        if (stopped_ || settled_ == waiting_.size()) return false;
        DecidedFile& decided = waiting_[settled_++];
        Conclude(decided.path, decided.file, decided.report, decided.differs, &decided);
        decided.file = os::File();
        return true;
    }

    void Defer(std::u16string_view path, os::File& file, MailFileReport report, bool differs) {
        if (batch_.empty()) batchStart_ = std::chrono::steady_clock::now();
        // The files of the batch before are set one for each file taken into this one, once
        // their entries are on the disk: setting keeps the pace of reading, instead of the
        // readers standing idle while a whole batch is set at once.
        if (settled_ < waiting_.size() && EntriesOnDisk(false)) (void)SettleNext();
        if (stopped_) return;
        DecidedFile& decided = batch_.Add();
        decided.path.assign(path);
        decided.differs = differs;
        if (differs) {
            const std::optional<os::UtcTime> set = LastWriteForSetting(*report.mailDate);
            if (set && file.LastWrite()) {
                NarrowNameInto(decided.narrowPath, path);
                journal_->Add(decided.narrowPath, *file.LastWrite(), *set);
                file.KeepOnlyForSetting();
                decided.file = std::move(file);
                decided.set = set;
                ++toSet_;
            }
        }
        decided.report = std::move(report);
        if (toSet_ >= setInBatch_ || batch_.size() >= kMostInBatch ||
            std::chrono::steady_clock::now() - batchStart_ >= kLongestBatch) {
            HandOn();
        }
    }

    // Everything the host hears of one file, in the order of the pass without a journal.
    // A file of a journal's batch (`decided`) gets the very time its entry holds.
    void Conclude(std::u16string_view path, const os::File& file, const MailFileReport& report,
                  bool differs, const DecidedFile* decided = nullptr) {
        Verdict verdict = report.days ? Verdict::Within : Verdict::NoDate;
        os::SetResult result = os::SetResult::Set;
        if (differs) {
            result = HandleDifferingFile(path, pass_, *report.sendDate, host_, counters_, [&] {
                if (decided != nullptr && decided->set) {
                    return folder_.SetLastWrite(file, decided->narrowPath, *decided->set);
                }
                return SetFileModDate(folder_, file, NarrowName(path), *report.mailDate);
            });
            if (pass_ == PassKind::Check) {
                verdict = Verdict::Differs;
            } else {
                verdict = result == os::SetResult::Set ? Verdict::Set : Verdict::NotSet;
            }
        }
        host_.Evaluated(path, report, verdict, result);
        host_.Progress(++done_, total_);
        // A stop asked for after the last file changes nothing: the pass is done.
        if (done_ < total_) stopped_ = host_.StopRequested();
    }

    PassKind pass_;
    PassHost& host_;
    PassCounters& counters_;
    std::size_t total_;
    os::ChosenFolder folder_;  // where the restore pass may set dates
    JournalWriter* journal_;   // only for a restore pass
    std::size_t done_ = 0;
    bool stopped_ = false;
    bool journalFailed_ = false;
    ExcerptBuffer again_;       // the Received fallback's second read
    Batch batch_;               // being filled
    Batch waiting_;             // handed on: its entries are on their way to the disk
    std::size_t settled_ = 0;   // the files of waiting_ set and reported so far
    std::future<bool> commit_;  // writes waiting_'s entries; true once they are on it
    std::size_t toSet_ = 0;
    std::size_t setInBatch_ = kFirstSetInBatch;  // files to set that end this batch
    std::chrono::steady_clock::time_point batchStart_;
};

// Reads, decides and sets one file after the other on this thread alone.
void WalkOneByOne(PassHost& host, Evaluation& evaluate) {
    os::FileOpener opener;
    std::string path;
    ExcerptBuffer first;
    host.ForEachFileLineWithNarrow([&](std::u16string_view line, std::string_view narrow) {
        if (evaluate.stopped()) return;
        path.assign(narrow);
        os::File file = OpenWhenHandlesAreFree(opener, path);
        evaluate(line, file, Textdatei_AnfangsTeil_Einlesen(file, first));
    });
}

// The same with `readers` threads reading the files ahead of the evaluation, keeping at
// most `mostOpen` files open. After a stop nothing more is queued, and the files read ahead
// are closed unused when `ahead` ends.
void WalkWithReaders(PassHost& host, Evaluation& evaluate, int readers, std::size_t mostOpen) {
    ReadAhead ahead(readers, mostOpen);
    const ReadAhead::Take take = [&evaluate](ReadMail& mail) {
        evaluate(mail.path, mail.file, mail.excerpt);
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

std::u16string TotalLabelText(std::int32_t totalCount) {
    return u"EML-Dateien gesamt: " + Decimal(totalCount);
}

std::u16string ResultLabelText(PassKind pass, const PassCounters& counters) {
    if (pass == PassKind::Check) {
        return u"Bei: " + Decimal(counters.DifferingCount) +
               u" EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.";
    }
    // Summed in 64 bits: two counters near their limit must not overflow.
    const std::int64_t set =
        std::int64_t{counters.SetCount} + std::int64_t{counters.SetCountFallback};
    return u"Bei " + Decimal(set) + u" EML-Dateien das original Mail-Sende-Datum gesetzt. ";
}

std::u16string StoppedLabelText(PassKind pass, const PassCounters& counters, std::size_t done,
                                std::size_t total) {
    std::u16string text = u"Abgebrochen nach " + Decimal(static_cast<std::int64_t>(done)) +
                          u" von " + Decimal(static_cast<std::int64_t>(total)) + u" Dateien: bei ";
    if (pass == PassKind::Check) {
        return text + Decimal(counters.DifferingCount) + u" EML-Dateien Unterschiede gefunden.";
    }
    const std::int64_t set =
        std::int64_t{counters.SetCount} + std::int64_t{counters.SetCountFallback};
    return text + Decimal(set) + u" EML-Dateien das Datum gesetzt.";
}

MailFileReport DescribeMailFile(std::u16string_view path) {
    os::FileOpener opener;
    const os::File file = opener.Open(NarrowName(path));
    ExcerptBuffer first;
    ExcerptBuffer again;
    return DescribeOpenMail(file, Textdatei_AnfangsTeil_Einlesen(file, first), again);
}

PassEnd RunPass(PassKind pass, PassHost& host, PassCounters& counters, std::u16string_view folder,
                int readers, JournalWriter* journal) {
    host.ClearResults();
    counters.DifferingCount = 0;
    counters.SetCount = 0;
    counters.SetCountFallback = 0;

    Evaluation evaluate(pass, host, counters, folder, journal);
    if (evaluate.total() == 0) {
        host.ShowMessage(kNoFolderMessage);
        return PassEnd::NoFiles;
    }
    evaluate.AskBeforeTheFirstFile();
    {
        const UpdateBracket bracket(host, &PassHost::BeginResults, &PassHost::EndResults);
        // The descriptors the program has spare now, less those kept for what it opens
        // besides the mail files (the folder and the file a date is set through, the
        // window's own); the readers get the rest. Too few for readers: one by one. (Files
        // waiting in a journal's batch hold no descriptor on POSIX systems, and Windows has
        // no such limit worth the name.)
        const std::size_t spare = os::SpareHandles();
        const std::size_t mostOpen = spare > kHandlesKeptFree ? spare - kHandlesKeptFree : 0;
        if (readers <= 1 || mostOpen < kFewestForReaders) {
            WalkOneByOne(host, evaluate);
        } else {
            WalkWithReaders(host, evaluate, readers, mostOpen);
        }
        evaluate.Flush();
    }
    host.ResetResultCaret();
    host.SetTotalLabel(TotalLabelText(counters.TotalCount));
    if (evaluate.stopped()) {
        host.SetResultLabel(StoppedLabelText(pass, counters, evaluate.done(), evaluate.total()));
        return evaluate.journalFailed() ? PassEnd::JournalFailed : PassEnd::Stopped;
    }
    host.SetResultLabel(ResultLabelText(pass, counters));
    return PassEnd::Done;
}

}  // namespace solvane
