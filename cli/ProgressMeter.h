// A one-line progress display for long passes, written to standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>

namespace solvane {

class ProgressMeter {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // `enabled` false: the meter never writes. The time starts running now.
    ProgressMeter(std::ostream& out, bool enabled, Now now = Clock::now);

    // Shows "done von total" once the work has taken more than a second, then at most ten
    // times a second, rewriting the same line. Short passes show nothing.
    void Update(std::size_t done, std::size_t total);
    // Erases the line, if one was shown, so that what follows starts on a clean line.
    void Finish();

  private:
    std::ostream& out_;
    bool enabled_;
    Now now_;
    Clock::time_point start_;
    Clock::time_point lastShown_{};
    std::size_t shownLength_ = 0;  // 0: nothing on the line
};

}  // namespace solvane
