/*
 * Carries lines, counts and outcomes between a worker thread and its window. Lines go in under a
 * lock and come out in one piece, while the counters and the stop flag are atomics read without
 * it. A line list grows by further chunks, so earlier lines aren't copied when it needs room. A
 * pass keeps a compact row for each file, from which a report can be written later. The thread
 * object runs one job at a time and stores its exception before it marks the end.
 */
#include "ui/shared/Work.h"

#include <algorithm>
#include <new>
#include <utility>

#include "os/File.h"
#include "os/Process.h"
#include "ui/shared/WindowTexts.h"
#include "ui/shared/WorkTexts.h"

namespace solvane::ui {

CollectionEnd EndOfCollection(std::size_t found, bool stopped) {
    CollectionEnd end;
    end.passButtonsEnabled = found > 0;
    // The stop is tested before the count, so a search stopped with nothing found doesn't say that
    // there are no mail files.
    if (stopped) {
        // What was found stays listed and can be checked; nothing claims it is all.
        end.totalLabel = texts::CollectionStoppedTotalText(found);
        end.resultLabel = texts::CollectionStoppedText();
    } else if (found == 0) {
        end.addNoMailFilesLine = true;
    } else {
        end.totalLabel = texts::CollectedTotalText(static_cast<std::int32_t>(found));
    }
    return end;
}

void LineList::LargeText::Free::operator()(char16_t* text) const {
    os::FreeLargeMemory(text);
}

void LineList::LargeText::reserve(std::size_t characters) {
    std::size_t bytes = characters * sizeof(char16_t);
    auto* text = static_cast<char16_t*>(os::AllocateLargeMemory(bytes));
    if (text == nullptr) throw std::bad_alloc();
    // The old block is freed without its text being carried over, so this suits only a text that
    // is still empty.
    text_.reset(text);
    room_ = bytes / sizeof(char16_t);
}

void LineList::AddChunk(std::size_t room) {
    chunks_.emplace_back().Reserve(0, room);
    // The index of the chunk's first line, which is the number of lines before it. `chunks_` and
    // `firsts_` must grow together, as operator[] uses one position for both.
    firsts_.push_back(size_);
}

void LineList::Add(std::u16string_view line) {
    if (chunks_.empty() || chunks_.back().room() < line.size()) {
        // Twice the last chunk's whole size, used and free: 900 characters used and 100 free ask
        // for 2000. The cap limits this, but a line longer than the result still gets a chunk that
        // holds it.
        const std::size_t next =
            chunks_.empty() ? kFirstChunk
                            : std::min(2 * (chunks_.back().characters() + chunks_.back().room()),
                                       kLargestChunk);
        AddChunk(std::max(next, line.size()));
    }
    chunks_.back().Add(line);
    ++size_;
    characters_ += line.size();
}

void LineList::Append(LineList&& lines) {
    for (Chunk& chunk : lines.chunks_) {
        // Copying a sparsely filled chunk keeps its unused room from piling up here; a fuller one
        // is moved whole without touching its text.
        if (chunk.characters() < chunk.room()) {  // less than half of its room used
            chunk.ForEach([this](std::u16string_view line) { Add(line); });
            continue;
        }
        // Noted before the size grows: with 10 lines here, a chunk of 5 starts at 10 and the size
        // becomes 15.
        firsts_.push_back(size_);
        size_ += chunk.size();
        characters_ += chunk.characters();
        chunks_.push_back(std::move(chunk));
    }
    lines.Release();
}

std::u16string_view LineList::operator[](std::size_t i) const {
    const auto after = std::upper_bound(firsts_.begin(), firsts_.end(), i);
    const auto chunk = static_cast<std::size_t>(after - firsts_.begin()) - 1;
    return chunks_[chunk][i - firsts_[chunk]];
}

void LineHandover::Add(std::u16string_view line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.Add(line);
}

LineList LineHandover::Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Swapping in an empty list keeps the lock short, however many lines have gathered, and the
    // adding thread goes on with the new one.
    return std::exchange(lines_, LineList());
}

void HandoverTarget::Add(std::u16string_view line) {
    shared_.lines.Add(line);
    // fetch_add returns the count before this line, hence the 1 added. Relaxed order is enough,
    // since the lines have their own lock.
    const std::size_t done = shared_.done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (shared_.probe) shared_.probe(done);
}

bool HandoverTarget::StopRequested() {
    // Once seen, a stop stays noted in `stopped_`, even if the shared flag is cleared later.
    if (shared_.stop.load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
}

// Of the send date only the strategy is kept; Write puts it back with the rest left empty.
void PassReport::Add(const MailFileReport& report, Verdict verdict, os::SetResult reason) {
    rows_.push_back({report.fileDate, report.mailDate, report.days,
                     report.sendDate ? std::optional(report.sendDate->strategy) : std::nullopt,
                     report.found, verdict, reason, report.reason});
}

char ReportSeparatorOf(std::u16string_view listSeparator) {
    if (listSeparator.size() != 1) return ',';
    const char16_t c = listSeparator[0];
    // A separator has to be a printable ASCII mark that can't be taken for a quote or for a
    // field's digits and letters: ";" is used, while a tab or a no-break space gives the comma.
    const bool mark = c > u' ' && c < 0x7F && c != u'"' && !(c >= u'0' && c <= u'9') &&
                      !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z');
    return mark ? static_cast<char>(c) : ',';
}

bool PassReport::Write(const std::string& path, ReportFormat format) const {
    ReportWriter writer;
    if (!writer.Open(path, noDateReasons_, format)) return false;
    // A stopped pass has rows for the first lines only.
    const std::size_t count = std::min(rows_.size(), paths_.size());
    MailFileReport report;
    // Row `i` belongs to path `i`, so rows must be added in the order of the paths.
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows_[i];
        report.fileDate = row.fileDate;
        // One report object serves all rows, so a row without a send date has to clear what the
        // row before it left.
        report.sendDate.reset();
        if (row.strategy) report.sendDate = SendDateText{*row.strategy, {}};
        report.mailDate = row.mailDate;
        report.days = row.days;
        report.found = row.found;
        report.reason = row.why;
        writer.Add(paths_[i], report, row.verdict, row.reason);
    }
    return writer.Finish();
}

void HandoverHost::ForEachFileLine(const std::function<void(std::u16string_view)>& use) {
    for (std::size_t i = 0; i < fileLines_.size(); ++i) use(fileLines_[i]);
}

void HandoverHost::Progress(std::size_t done, std::size_t total) {
    shared_.total.store(total, std::memory_order_relaxed);
    shared_.done.store(done, std::memory_order_relaxed);
    if (shared_.probe) shared_.probe(done);
}

void WorkerThread::Start(std::function<void()> job, std::function<void()> finished) {
    // Waits for an earlier job to end. Only then may the flag and the failure be reset, since that
    // job's thread writes both.
    Join();
    finished_.store(false);
    failure_ = nullptr;
    auto run = [this, job = std::move(job), finished = std::move(finished)] {
        try {
            job();
        } catch (...) {
            failure_ = std::current_exception();
        }
        // The release store makes `failure_` visible to a thread that reads the flag with acquire
        // order, so the failure must be stored first.
        finished_.store(true, std::memory_order_release);
        // Runs on the worker thread, after the flag is set. It must not throw, as an exception
        // leaving a thread's function ends the program.
        finished();
    };
    try {
        thread_ = std::thread(std::move(run));
    } catch (...) {
        // No thread to be had: the job ends at once with that error.
        failure_ = std::current_exception();
        finished_.store(true, std::memory_order_release);
        finished();
    }
}

void WorkerThread::Join() {
    // Without a started thread, or after an earlier join, this does nothing. The job and its
    // `finished` call must not come here, because a thread can't join itself.
    if (thread_.joinable()) thread_.join();
}

}  // namespace solvane::ui
