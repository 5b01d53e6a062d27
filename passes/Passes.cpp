#include "passes/Passes.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "files/FileModDate.h"
#include "files/UpdateBracket.h"
#include "os/File.h"
#include "os/Process.h"
#include "os/Time.h"
#include "passes/JournalPipeline.h"
#include "passes/ReadAhead.h"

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

// One pass's work on the files of its list, each read already, in list order: what it
// decides of each file, and what the host hears of it. A restore pass with a journal hands
// the files it decided to its pipeline, which reports each once its entry is on the disk;
// one without a journal does so only for setters (see StartSetters).
class Evaluation final : JournalPipeline::Reporter {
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
          folder_(pass == PassKind::Restore ? NarrowName(folder) : std::string()) {
        if (pass == PassKind::Restore && journal != nullptr) {
            pipeline_.emplace(journal, folder_, counters,
                              static_cast<JournalPipeline::Reporter&>(*this), total_);
        }
    }

    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;
    ~Evaluation() = default;

    [[nodiscard]] std::size_t total() const { return total_; }
    [[nodiscard]] std::size_t done() const { return done_; }
    // Where the files are to be set: the restore pass's folder, nullptr for a check pass.
    [[nodiscard]] const os::ChosenFolder* settingIn() const {
        return pass_ == PassKind::Restore ? &folder_ : nullptr;
    }
    [[nodiscard]] os::PathFrom pathsFrom() const { return pathsFrom_; }
    [[nodiscard]] DateRules rules() const { return rules_; }
    [[nodiscard]] SecondLook look() const { return look_; }
    // The descriptors a restore that batches its files keeps for files waiting for their
    // batch's entries and for its setters, of `free` (see JournalPipeline); none where it
    // sets each file as it comes. Without a journal it batches them only for setters, and
    // only for a host that never stops it (PassHost::MayStop).
    std::size_t TakeDescriptorsForWaiting(std::size_t free) {
        return pipeline_ ? pipeline_->TakeDescriptorsForWaiting(free) : 0;
    }
    std::size_t StartSetters(int most, std::size_t free) {
        if (pass_ == PassKind::Restore && !pipeline_ && most > 1 && !host_.MayStop()) {
            pipeline_.emplace(nullptr, folder_, counters_,
                              static_cast<JournalPipeline::Reporter&>(*this), total_);
        }
        return pipeline_ ? pipeline_->StartSetters(most, free) : 0;
    }
    // The host asked to stop, or the journal failed: no further file is evaluated.
    [[nodiscard]] bool stopped() const { return stopped_ || (pipeline_ && pipeline_->stopped()); }
    [[nodiscard]] bool journalFailed() const { return pipeline_ && pipeline_->journalFailed(); }
    [[nodiscard]] bool outOfHandles() const { return outOfHandles_; }
    // Before the first file: a stop asked for while the pass was being set up.
    void AskBeforeTheFirstFile() {
        if (host_.StopRequested()) Stop();
    }

    // `narrow` is the narrow form of `path`; `finding` is what the engine found in the file.
    void operator()(std::u16string_view path, const std::string& narrow, os::File& file,
                    const MailDateFinding& finding) {
        if (stopped()) return;
        // No descriptor came free while the opener waited: the pass can't go on, and a file
        // it can't read is never passed over.
        if (file.OutOfHandles()) {
            outOfHandles_ = true;
            Stop();
            return;
        }
        MailFileReport& report = current_;
        DescribeOpenMail(file, finding, report);
        // No date text, or one that doesn't parse: skipped silently. The threshold is read
        // for every file, at the moment its difference is known.
        bool differs = false;
        try {
            differs = report.days && Differs(*report.days, host_.Threshold());
        } catch (...) {
            // Without a journal the pass leaves as one that sets each file as it comes: with
            // every file before this one set and heard of.
            if (pipeline_ && !pipeline_->journaled()) pipeline_->Flush();
            throw;
        }
        if (!pipeline_) {
            Conclude(path, narrow, file, report, differs);
            return;
        }
        pipeline_->Add({path, narrow}, file, report, differs);
    }

    // Sets and reports the files of the last batches, once their entries are on the disk.
    void Flush() {
        if (pipeline_) pipeline_->Flush();
    }

  private:
    void Stop() {
        stopped_ = true;
        if (pipeline_) pipeline_->Stop();
    }

    // A file of a batch whose entries are on the disk.
    void Report(const JournalPipeline::Settled& file) override {
        Conclude(file.path, file.narrow, file.file, file.report, file.differs, file.set,
                 file.result, file.left);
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
            if (journaled) pipeline_->Record(narrow, result, left);
            if (pass_ == PassKind::Check) {
                verdict = Verdict::Differs;
            } else {
                verdict = result == os::SetResult::Set ? Verdict::Set : Verdict::NotSet;
            }
        }
        if (verdict == Verdict::NoDate) outcome_.undated.Add(report.reason);
        if (verdict == Verdict::NotSet) outcome_.notSet.Add(result);
        host_.Evaluated(path, report, verdict, result);
        host_.Progress(++done_, total_);
        // A stop asked for after the last file changes nothing: the pass is done. Once
        // stopped, the files whose setting had begun are still reported, without asking.
        if (done_ < total_ && !stopped() && host_.StopRequested()) Stop();
    }

    DateRules rules_;
    SecondLook look_;
    PassKind pass_;
    PassHost& host_;
    PassCounters& counters_;
    PassOutcome& outcome_;  // its tallies
    std::size_t total_;
    os::PathFrom pathsFrom_;   // where the host's lines come from
    os::ChosenFolder folder_;  // where the restore pass may set dates
    std::size_t done_ = 0;
    bool stopped_ = false;
    bool outOfHandles_ = false;
    MailFileReport current_;  // of the file being evaluated
    // Only for a restore pass that batches its files; gone before the folder it sets in.
    std::optional<JournalPipeline> pipeline_;
};

// Reads, decides and sets one file after the other on this thread alone.
void WalkOneByOne(PassHost& host, Evaluation& evaluate) {
    os::FileOpener opener;
    std::string path;
    MailDateBuffers buffers;
    MailDateFinding finding;
    host.ForEachFilePath([&](PathPair line) {
        if (evaluate.stopped()) return;
        path.assign(line.system);
        os::File file =
            OpenWhenHandlesAreFree(opener, evaluate.settingIn(), evaluate.pathsFrom(), path);
        ReadMailDate(file, evaluate.rules(), evaluate.look(), buffers, finding);
        evaluate(line.shown, path, file, finding);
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
    host.ForEachFilePath([&](PathPair line) {
        if (!evaluate.stopped()) ahead.Add(line, take);
    });
    if (!evaluate.stopped()) ahead.Finish(take);
}

}  // namespace

void PassHost::ForEachFilePath(const std::function<void(PathPair path)>& use) {
    std::string narrow;
    ForEachFileLine([&](std::u16string_view line) {
        NarrowNameInto(narrow, line);
        use({line, narrow});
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
