// Clocks, peak memory and child processes for the benchmark.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace solvane::bench {

using Clock = std::chrono::steady_clock;

[[nodiscard]] inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time this process has used so far (user and system), in milliseconds.
[[nodiscard]] double ProcessCpuMilliseconds();

// Wall-clock and CPU time of one piece of work. On a busy machine the wall-clock time also
// holds the time spent waiting for a core; the CPU time doesn't, so both are reported.
class Timer {
  public:
    [[nodiscard]] double WallMs() const { return MillisecondsSince(wall_); }
    [[nodiscard]] double CpuMs() const { return ProcessCpuMilliseconds() - cpu_; }

  private:
    Clock::time_point wall_ = Clock::now();
    double cpu_ = ProcessCpuMilliseconds();
};

// Writes the figures of one measured run as the last line of standard output, for the
// parent: "ms=... cpu_ms=... count=... peak_kib=...", then `more` ("key=value ...") if any.
void ReportRun(const Timer& timer, std::size_t count, const std::string& more = {});

// The process's peak resident memory (VmHWM) in KiB; 0 when it can't be read.
[[nodiscard]] std::size_t PeakResidentKib();

// The median of `values` (the mean of the middle two for an even count); 0 when empty.
[[nodiscard]] double Median(std::vector<double> values);

// Runs the program `argv[0]` with `argv` and returns what it wrote to its standard output,
// or nullopt when it couldn't be started or didn't exit with status 0. Its standard error
// passes through.
[[nodiscard]] std::optional<std::string> RunChild(const std::vector<std::string>& argv);

// What one run of a whole program cost, as its parent sees it.
struct ProcessFigures {
    double wallMs = 0;  // from the fork to the end of the wait
    double cpuMs = 0;   // user and system time of the child, all its threads
    std::size_t peakKib = 0;
    int status = -1;  // its exit status; -1 when it didn't exit normally
};

// Runs the program `argv[0]` with `argv` and the variables `environment` ("NAME=value")
// added to this process's own, its standard output and error going nowhere, and measures
// it; nullopt when it couldn't be started.
[[nodiscard]] std::optional<ProcessFigures> TimeProcess(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// "key=value key=value ..." (the last line of `output` that holds a "=") as a map.
[[nodiscard]] std::map<std::string, std::string> ParseFigures(const std::string& output);

// The folder that holds this program; empty when it can't be found.
[[nodiscard]] std::string OwnFolder();

}  // namespace solvane::bench
