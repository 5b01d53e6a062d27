// How many threads a pool of workers runs, for pools that grow while their jobs wait for the
// storage (a share answers many requests at once; the page cache needs one thread).
#pragma once

#include <algorithm>
#include <system_error>

namespace solvane {

// Kept under the pool's own lock, which the pool's ownership table names.
struct WorkerCount {
    int most = 1;      // workers that may be started
    int started = 0;   // workers started
    int sleeping = 0;  // workers waiting for jobs
    // Workers the storage rewards at the moment: one more for each job that had to wait for
    // it, one fewer for each that didn't, at least one.
    int wanted = 1;

    [[nodiscard]] int Awake() const { return started - sleeping; }

    // Counts a job done, `slow` when it waited for the storage. True when more workers are
    // wanted than were started and none sleeps: the pool starts one if it has jobs for it.
    bool CountJob(bool slow) {
        if (!slow) {
            if (wanted > 1) --wanted;
            return false;
        }
        wanted = std::min(wanted + 1, std::max(most, 1));
        return wanted > started && sleeping == 0;
    }

    // Starts one more worker through `start`, which makes its thread, unless `most` were
    // started. A thread the system won't start leaves the pool with the workers it has.
    template <class Start>
    void StartOne(Start&& start) {
        if (started >= most) return;
        try {
            start();
            ++started;
        } catch (const std::system_error&) {
            most = started;
        }
    }
};

}  // namespace solvane
