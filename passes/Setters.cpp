// The setters as a pool: one lock, two condition variables, predicate waits.
//
// Who writes which shared value, and under what:
//
//   value                  written by                           guarded by
//   jobs                   the pass (Begin)                     the lock; Begin replaces them
//                                                                only when no file is being set
//   results[i], lefts[i],  the thread that claimed file i       the lock that marks it done;
//   failures[i]                                                  the pass reads them after
//                                                                seeing done[i] under it
//   done[i]                the thread that set file i           the lock
//   claimed, completed,    whoever claims, sets or ends         the lock
//   ended, asked
//   awaited, awaitingAll   the pass                             the lock
//   pool.sleeping, .wanted the setters; whoever marks a file    the lock
//                          set
//   pool.started, setters  whoever starts a setter              the lock
//   stopping               the destructor                       the lock
//   pool.most, folder      the constructor, before any setter   none: read-only once the
//                          starts                               setters run
//   passPath               the pass alone                       none: never shared
//
// Setting a file (the system's calls) happens outside the lock, by the one thread that
// claimed it; what it found is published under the lock.
#include "passes/Setters.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "base/WorkerCount.h"
#include "os/File.h"
#include "os/Process.h"
#include "os/Time.h"

namespace solvane {
namespace {

// Longer than setting a file's date on a local disk takes; shorter than a round trip to a
// share.
constexpr std::chrono::microseconds kSlowSetting{50};

constexpr std::size_t kNoneAwaited = ~std::size_t{0};

}  // namespace

struct Setters::State {
    State(const os::ChosenFolder& chosen, int most) : folder(chosen) { pool.most = most; }

    const os::ChosenFolder& folder;
    std::mutex lock;
    std::condition_variable claimable;  // setters wait here for files
    std::condition_variable set;        // the pass waits here for file `awaited`, or all
    std::vector<Job> jobs;
    std::vector<os::SetResult> results;
    std::vector<os::UtcTime> lefts;  // for a result of TimeChanged: the time the file has
    std::vector<std::exception_ptr> failures;
    std::vector<std::uint8_t> done;
    std::size_t claimed = 0;
    std::size_t completed = 0;
    bool ended = false;     // no further file of the batch is begun
    std::size_t asked = 0;  // files the pass asked for: the setters keep within reach of it
    std::size_t awaited = kNoneAwaited;
    bool awaitingAll = false;
    WorkerCount pool;  // the setters: how many may run, run, sleep and are wanted
    bool stopping = false;
    std::vector<std::thread> setters;
    std::string passPath;

    // Files are begun at most twice as many as setters run (16 at least) beyond the one
    // the pass took last: a stop then sets only a few more files than it would have
    // reported, and a share's setters still grow to the requests in flight it rewards.
    [[nodiscard]] std::size_t Reach() const {
        return asked + 2 * static_cast<std::size_t>(std::max(pool.started, 8));
    }
    [[nodiscard]] bool Claimable() const {
        return !ended && claimed < jobs.size() && claimed < Reach();
    }
    [[nodiscard]] bool MoreSettersWanted() const {
        return Claimable() && pool.Awake() < pool.wanted;
    }

    // Sets file `i`, which the calling thread claimed, outside the lock; true when the
    // storage made it wait.
    bool Set(std::size_t i, std::string& path) {
        const Job& job = jobs[i];
        const auto start = std::chrono::steady_clock::now();
        try {
            path.assign(job.path);
            results[i] = folder.SetLastWrite(*job.file, path, job.time, &lefts[i]);
        } catch (...) {
            failures[i] = std::current_exception();
        }
        return std::chrono::steady_clock::now() - start > kSlowSetting;
    }

    // Under the lock: file `i` is set; the setters wanted are counted and whoever needs to
    // hear of it woken.
    void MarkSet(std::size_t i, bool slow) {
        done[i] = 1;
        ++completed;
        if (awaited == i || (awaitingAll && completed == claimed)) set.notify_one();
        if (pool.CountJob(slow) && MoreSettersWanted()) StartSetter();
        if (slow && pool.sleeping > 0 && MoreSettersWanted()) claimable.notify_one();
    }

    // Under the lock: one more setter, unless the setters are stopping. A thread the system
    // won't start leaves the pass with the setters it has.
    void StartSetter() {
        if (stopping) return;
        pool.StartOne([this] { setters.emplace_back([this] { SetterLoop(); }); });
    }

    void SetterLoop() {
        std::string path;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            ++pool.sleeping;
            claimable.wait(held, [this] { return stopping || MoreSettersWanted(); });
            --pool.sleeping;
            while (!stopping && Claimable()) {
                const std::size_t i = claimed++;
                held.unlock();
                const bool slow = Set(i, path);
                held.lock();
                MarkSet(i, slow);
                if (pool.Awake() > pool.wanted) break;
            }
            if (stopping) return;
        }
    }
};

Setters::Setters(const os::ChosenFolder& folder, int most)
    : state_(std::make_unique<State>(folder, std::max(most, 0))) {
    os::ShareHeapsAmongThreads();
}

Setters::~Setters() {
    State& s = *state_;
    std::vector<std::thread> started;
    {
        std::unique_lock<std::mutex> held(s.lock);
        s.ended = true;
        s.stopping = true;
        started.swap(s.setters);
    }
    s.claimable.notify_all();
    for (std::thread& setter : started) {
        if (setter.joinable()) setter.join();
    }
}

void Setters::Begin(std::vector<Job> jobs) {
    State& s = *state_;
    const std::lock_guard<std::mutex> held(s.lock);
    s.jobs = std::move(jobs);
    s.results.assign(s.jobs.size(), os::SetResult::Failed);
    s.lefts.assign(s.jobs.size(), os::UtcTime{});
    s.failures.assign(s.jobs.size(), nullptr);
    s.done.assign(s.jobs.size(), 0);
    s.claimed = 0;
    s.completed = 0;
    s.asked = 0;
    s.ended = false;
    if (s.pool.started == 0) {
        s.StartSetter();
    } else if (s.pool.sleeping > 0 && s.MoreSettersWanted()) {
        s.claimable.notify_one();
    }
}

bool Setters::Ready(std::size_t i) {
    State& s = *state_;
    const std::lock_guard<std::mutex> held(s.lock);
    return s.done[i] != 0;
}

os::SetResult Setters::Result(std::size_t i) {
    State& s = *state_;
    std::unique_lock<std::mutex> held(s.lock);
    if (i + 1 > s.asked) {
        s.asked = i + 1;
        if (s.pool.sleeping > 0 && s.MoreSettersWanted()) s.claimable.notify_one();
    }
    while (s.done[i] == 0) {
        // Rather than wait, the pass sets the next file nobody has taken up: often this one.
        if (s.Claimable()) {
            const std::size_t next = s.claimed++;
            held.unlock();
            const bool slow = s.Set(next, s.passPath);
            held.lock();
            s.MarkSet(next, slow);
            continue;
        }
        s.awaited = i;
        s.set.wait(held, [&s, i] { return s.done[i] != 0; });
        s.awaited = kNoneAwaited;
    }
    if (s.failures[i]) std::rethrow_exception(s.failures[i]);
    return s.results[i];
}

os::UtcTime Setters::LeftWith(std::size_t i) const {
    return state_->lefts[i];
}

std::size_t Setters::EndBatch() {
    State& s = *state_;
    std::unique_lock<std::mutex> held(s.lock);
    s.ended = true;
    s.awaitingAll = true;
    s.set.wait(held, [&s] { return s.completed == s.claimed; });
    s.awaitingAll = false;
    return s.claimed;
}

}  // namespace solvane
