/*
 * Measures this process or a child and passes the figures on as text. ReportRun prints a line of
 * key=value words; RunChild captures a program's output, from which ParseFigures can read such a
 * line back. TimeProcess discards the output and takes its figures from the kernel when the child
 * ends.
 */
#include "bench/Measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace solvane::bench {

std::size_t PeakResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is given in kB; stoul skips the blanks before it and stops at the unit.
        // Without such a line the result is 0.
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
    }
    return 0;
}

// Covers the threads of the process together, so it can exceed the wall time.
double ProcessCpuMilliseconds() {
    struct timespec t {};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void ReportRun(const Timer& timer, std::size_t count, const std::string& more) {
    // Both clocks are read before anything else, so that reading /proc and printing don't count
    // towards the run.
    const double wall = timer.WallMs();
    const double cpu = timer.CpuMs();
    std::printf("ms=%.3f cpu_ms=%.3f count=%zu peak_kib=%zu%s%s\n", wall, cpu, count,
                PeakResidentKib(), more.empty() ? "" : " ", more.c_str());
    std::fflush(stdout);
}

// Works on its own copy, as sorting changes the order. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::optional<std::string> RunChild(const std::vector<std::string>& argv) {
    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends in the new program; the copy that dup2 makes as standard
    // output doesn't carry the flag and stays open.
    if (argv.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<char*> args;
    // The pointers lead into `argv`, which must outlive the call. execv needs the closing null and
    // doesn't search PATH, so the first entry has to be a path.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads to the end before waiting: a child that filled the pipe would otherwise block while
    // the parent waits for it. The end is seen only because the parent has closed its own write
    // end.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer.data(), buffer.size())) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

std::optional<ProcessFigures> TimeProcess(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& environment) {
    if (argv.empty()) return std::nullopt;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    // Taken before fork, so that starting the process is part of the time.
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // putenv keeps the pointer it is given; the strings only have to last until execv, which
        // copies them.
        for (const std::string& variable : environment) {
            ::putenv(const_cast<char*>(variable.c_str()));
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) return std::nullopt;
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child, where getrusage would add up earlier children as
    // well.
    if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    ProcessFigures figures;
    figures.wallMs = MillisecondsSince(start);
    const auto ms = [](const struct timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    figures.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    figures.peakKib = static_cast<std::size_t>(usage.ru_maxrss);
    // A child ended by a signal gets -1. Other exit codes are passed on, except 127, which stands
    // for a failed execv and so gives no figures.
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (figures.status == 127) return std::nullopt;
    return figures;
}

std::map<std::string, std::string> ParseFigures(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        if (line.find('=') != std::string::npos) last = line;
    }
    std::map<std::string, std::string> figures;
    std::istringstream words(last);
    std::string word;
    while (words >> word) {
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos) figures[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return figures;
}

std::string OwnFolder() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length comes from `n`. "/opt/bin/tool" becomes
    // "/opt/bin".
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

}  // namespace solvane::bench
