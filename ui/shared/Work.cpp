#include "ui/shared/Work.h"

#include <utility>

namespace solvane::ui {

void LineBlock::Add(std::u16string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
}

std::u16string_view LineBlock::operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::u16string_view(text_).substr(begin, ends_[i] - begin);
}

void LineBlock::Reserve(std::size_t lines, std::size_t characters) {
    ends_.reserve(lines);
    text_.reserve(characters);
}

void LineHandover::Add(std::u16string_view line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.Add(line);
}

LineBlock LineHandover::Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    LineBlock taken = std::exchange(lines_, LineBlock());
    // About as much again comes until the next call: room for it spares growing by copying.
    lines_.Reserve(taken.size(), taken.characters());
    return taken;
}

void HandoverTarget::Add(std::u16string_view line) {
    shared_.lines.Add(line);
    const std::size_t done = shared_.done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (shared_.probe) shared_.probe(done);
}

bool HandoverTarget::StopRequested() {
    if (shared_.stop.load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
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
    Join();
    finished_.store(false);
    failure_ = nullptr;
    auto run = [this, job = std::move(job), finished] {
        try {
            job();
        } catch (...) {
            failure_ = std::current_exception();
        }
        finished_.store(true, std::memory_order_release);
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
    if (thread_.joinable()) thread_.join();
}

}  // namespace solvane::ui
