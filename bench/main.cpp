// solvane-bench: measures the collection and the two passes against the file-system work
// they can't avoid, on a generated archive, and, when the window is built, the window's fill
// of its two lists against the core's own time for the same work.
//
//   solvane-bench [--files N] [--reps R] [--readers R] [--keep] [--no-window] [--no-cold]
//                 [--scale]
//   solvane-bench [--files N] --generate FOLDER   # only write the archive, e.g. to profile
//   --header-bytes B: with --generate, headers of about B bytes (as the date rules' rows)
//   solvane-bench [--files N] --reset FOLDER      # put its dates back after a restore pass
//   solvane-bench [--files N] [--reps R] --share MOUNT --share-source FOLDER --share-delay D
//                 # the share rows: FOLDER (an archive of N mails written by --generate)
//                 # seen through MOUNT, a share that answers each request after D ms
//   --years Y: the archive's mails span Y years (13 unless told), each with folders of its own
//   solvane-bench --child PHASE FOLDER [THREADS]  # one measured run (walk-floor, walk-core,
//                                                 # walk-core-counted,
//                                                 # check-floor, check-core, restore-floor,
//                                                 # restore-core, restore-journal;
//                                                 # THREADS: the floor's
//                                                 # threads or the pass's readers)
//
// Every measured run happens in a fresh child process (this program again, or the window's
// benchmark program), floor and core alternating, so that each run reports the peak memory of
// exactly its own work and neither side profits from the other's leftovers. The tree is
// written once under /tmp, read once to warm the page cache, and removed at the end. Cold
// runs drop the page cache (with the folder and file entries) before each run, which only
// root may do.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Text.h"
#include "bench/ArchiveGenerator.h"
#include "bench/CoreWork.h"
#include "bench/Floors.h"
#include "bench/MaildirMirror.h"
#include "bench/Measure.h"
#include "os/Process.h"
#include "passes/Journal.h"

namespace solvane::bench {
namespace {

// The header length of the archive the date rules are compared on: the median of real
// headers today.
constexpr std::size_t kLongHeaderBytes = 10'000;

// 2005-03-15 10:20:30 UTC: the date the restore floor writes.
constexpr std::int64_t kFloorDate = 1110882030;

struct Options {
    std::size_t files = 100000;
    int reps = 5;
    int years = ArchiveOptions{}.years;
    std::size_t headerBytes = 0;  // --generate: headers of about this many bytes
    int readers = kDefaultReaders;
    bool keep = false;
    bool window = true;
    bool cold = true;
    bool scale = false;
    std::string generate;     // only write the archive into this folder
    std::string reset;        // only reset the dates of the archive in this folder
    std::string share;        // only the share rows, on the archive seen through this mount
    std::string shareSource;  // the archive's own folder behind the share
    std::string shareDelay;   // what each request costs there, in ms, as the rows name it
};

// ---- The child side: one measured run, reported as one line of figures. ----

// The restore pass's journals go beside the archive, never into it.
std::string JournalFolderOf(const std::string& root) {
    return root + ".journale";
}

int RunCorePass(PassKind kind, const std::string& root, int readers, bool journaled = false,
                DateRules rules = DateRules::Classic, SecondLook look = SecondLook::AtUndated) {
    ListHost host([&root] {
        ListTarget target;
        CollectWithCore(root, target);
        return target;
    }());
    PassCounters counters;
    const Timer timer;
    // Starting and closing the journal count as part of the pass.
    std::unique_ptr<JournalWriter> journal;
    if (journaled) {
        journal = JournalWriter::Start(JournalFolderOf(root), JournalKind::Restore, root);
        if (!journal) {
            std::fprintf(stderr, "no journal in %s\n", JournalFolderOf(root).c_str());
            return 1;
        }
    }
    RunPass(kind, host, counters, WidenName(root), readers, journal.get(), rules, look);
    if (journal && !journal->Finish()) return 1;
    const std::size_t count =
        kind == PassKind::Check
            ? static_cast<std::size_t>(counters.DifferingCount)
            : static_cast<std::size_t>(counters.SetCount + counters.SetCountFallback);
    ReportRun(timer, count);
    return 0;
}

int RunPhase(const std::string& phase, const std::string& root, int threads) {
    if (phase == "walk-floor") {
        const Timer timer;
        const std::size_t count = FloorWalk(root);
        ReportRun(timer, count);
        return 0;
    }
    if (phase == "walk-core") {
        ListTarget target;  // outlives the timing, as a window's list does
        const Timer timer;
        CollectWithCore(root, target);
        ReportRun(timer, target.size());
        return 0;
    }
    if (phase == "walk-core-counted") {
        CountingTarget target;
        const Timer timer;
        CollectWithCore(root, target);
        ReportRun(timer, target.lines());
        return 0;
    }
    if (phase == "check-floor" || phase == "restore-floor") {
        const std::vector<std::string> paths = ListMailPaths(root);
        const Timer timer;
        const std::size_t bytes = phase == "check-floor" ? FloorCheck(paths, threads)
                                                         : FloorRestore(paths, kFloorDate, threads);
        ReportRun(timer, bytes == 0 ? 0 : paths.size());
        return 0;
    }
    if (phase == "check-core") return RunCorePass(PassKind::Check, root, threads);
    if (phase == "restore-core") return RunCorePass(PassKind::Restore, root, threads);
    if (phase == "restore-journal") return RunCorePass(PassKind::Restore, root, threads, true);
    if (phase == "check-rfc") {
        return RunCorePass(PassKind::Check, root, threads, false, DateRules::Rfc5322);
    }
    if (phase == "check-no-hint") {
        return RunCorePass(PassKind::Check, root, threads, false, DateRules::Classic,
                           SecondLook::None);
    }
    std::fprintf(stderr, "unknown phase %s\n", phase.c_str());
    return 2;
}

// ---- The parent side. ----

struct Sample {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    std::vector<double> stallMs;  // the window's longest stall in each run
    std::size_t count = 0;
    std::size_t peakKib = 0;
    bool ok = true;

    [[nodiscard]] double median() const { return Median(ms); }
    [[nodiscard]] double cpuMedian() const { return Median(cpuMs); }
};

void Run(const std::vector<std::string>& argv, Sample& sample) {
    const std::optional<std::string> output = RunChild(argv);
    const auto figures = output ? ParseFigures(*output) : std::map<std::string, std::string>{};
    if (figures.count("ms") == 0) {
        std::fprintf(stderr, "run failed: %s %s\n", argv[0].c_str(), argv[1].c_str());
        sample.ok = false;
        return;
    }
    sample.ms.push_back(std::stod(figures.at("ms")));
    sample.cpuMs.push_back(std::stod(figures.at("cpu_ms")));
    sample.count = std::stoul(figures.at("count"));
    sample.peakKib = std::max(sample.peakKib, std::stoul(figures.at("peak_kib")));
    if (figures.count("stall_ms") != 0) sample.stallMs.push_back(std::stod(figures.at("stall_ms")));
}

// The longest of the stalls of all runs of a sample.
double Longest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct Context {
    Options options;
    std::string self;           // this program
    std::string cli;            // solvane-cli
    std::string floor;          // solvane-floor
    std::string stateHome;      // where solvane-cli's restore keeps its journals
    std::string windowProgram;  // the window's benchmark, empty when not built
    ArchiveOptions archive;
};

// Puts the tree's dates back, and writes them to the disk with whatever the run before left
// to write back (the dates a restore set, its journal), so that no measured run pays for
// the writeback of another.
bool ResetDates(const ArchiveOptions& archive) {
    std::string error;
    if (ResetArchiveDates(archive, error)) {
        ::sync();
        return true;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

double PerFile(double ms, std::size_t files) {
    return files == 0 ? 0 : ms * 1000.0 / static_cast<double>(files);
}

double Mib(std::size_t kib) {
    return static_cast<double>(kib) / 1024.0;
}

double Ratio(double measured, double base) {
    return base > 0 ? measured / base : 0;
}

void PrintRow(const std::string& label, const Sample& base, const Sample& measured,
              std::size_t files) {
    std::printf("%-26s %9.1f %9.1f %6.2f %6.2f %9.2f %9.2f %7.1f %7.1f%s\n", label.c_str(),
                base.median(), measured.median(), Ratio(measured.median(), base.median()),
                Ratio(measured.cpuMedian(), base.cpuMedian()), PerFile(base.median(), files),
                PerFile(measured.median(), files), Mib(base.peakKib), Mib(measured.peakKib),
                base.ok && measured.ok ? "" : "   (runs failed)");
}

// Columns: wall-clock ms of both sides, the ratio of the wall-clock and of the CPU times,
// microseconds per file, and each side's peak resident memory.
void PrintHeader(const char* left, const char* right) {
    std::printf("\n%-26s %9s %9s %6s %6s %9s %9s %7s %7s\n", "", left, right, "ratio", "ratio",
                left, right, left, right);
    std::printf("%-26s %9s %9s %6s %6s %9s %9s %7s %7s\n", "work", "ms", "ms", "wall", "cpu",
                "us/file", "us/file", "MiB", "MiB");
}

// Drops the page cache, with the cached folder and file entries, after writing back what
// is dirty: the next run reads from the disk as the first run after a reboot does. False
// when this process may not (only root may).
bool DropCaches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool dropped = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return dropped;
}

// One measured kind of run: a child phase and its floor threads or pass readers.
struct Variant {
    std::string phase;
    int threads = 1;
};

// Every variant once per repetition, in turn, each in a fresh process on the tree `root`.
// With `resetDates` the tree's dates are put back (untimed) before each run, with `cold` the
// page cache is dropped right before it.
std::vector<Sample> Alternate(const Context& c, const std::string& root,
                              const std::vector<Variant>& variants, bool resetDates, bool cold) {
    std::vector<Sample> samples(variants.size());
    for (int rep = 0; rep < c.options.reps; ++rep) {
        for (std::size_t v = 0; v < variants.size(); ++v) {
            if (resetDates && !ResetDates(c.archive)) samples[v].ok = false;
            if (cold && !DropCaches()) samples[v].ok = false;
            Run({c.self, "--child", variants[v].phase, root, std::to_string(variants[v].threads)},
                samples[v]);
        }
    }
    if (resetDates && !ResetDates(c.archive)) samples.back().ok = false;
    return samples;
}

void CoreSection(const Context& c, std::size_t mailFiles, bool cold) {
    std::printf(
        "\nCollection against the floor (N = %zu, median of %d runs, each in a fresh process)",
        mailFiles, c.options.reps);
    PrintHeader("floor", "core");
    const std::string& root = c.archive.root;
    auto walk = Alternate(c, root, {{"walk-floor"}, {"walk-core"}}, false, false);
    PrintRow("collection (recursive)", walk[0], walk[1], mailFiles);
    auto counted = Alternate(c, root, {{"walk-floor"}, {"walk-core-counted"}}, false, false);
    PrintRow("  paths counted, not kept", counted[0], counted[1], mailFiles);
    if (cold) {
        auto walkCold = Alternate(c, root, {{"walk-floor"}, {"walk-core"}}, false, true);
        PrintRow("collection, cold", walkCold[0], walkCold[1], mailFiles);
    }
    std::printf("files found: floor %zu, core %zu\n", walk[0].count, walk[1].count);
    std::printf(
        "floor: an opendir/readdir walk matching names. The collection keeps its paths in a "
        "list of large\nblocks; \"counted, not kept\" hands each path to a target that only "
        "counts them, to tell its own\nwork from writing some 20 MB of paths into fresh "
        "memory\n");
}

void PrintPassHeader(int readers) {
    const std::string r = std::to_string(readers);
    std::printf("\n%-24s %9s %9s %9s %9s %7s %7s %7s %8s %7s\n", "", "floor", "floor", "core",
                "core", ("core " + r).c_str(), ("core " + r).c_str(), "core 1",
                ("core " + r).c_str(), ("core " + r).c_str());
    std::printf("%-24s %9s %9s %9s %9s %7s %7s %7s %8s %7s\n", "work", "1 thread",
                (r + " thr.").c_str(), (r + " read.").c_str(), "1 reader", "/fl. 1",
                ("/fl. " + r).c_str(), "/fl. 1", "us/file", "MiB");
    std::printf("%-24s %9s %9s %9s %9s\n", "", "ms", "ms", "ms", "ms");
}

// Floors with one thread and with `readers` threads, the pass with `readers` and with one
// reader: their medians, ratios, the pass's time per file and its peak memory.
void PrintPassRow(const std::string& label, const std::vector<Sample>& s, std::size_t files) {
    const bool ok = std::all_of(s.begin(), s.end(), [](const Sample& x) { return x.ok; });
    std::printf("%-24s %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f %7.2f %8.2f %7.1f%s\n", label.c_str(),
                s[0].median(), s[1].median(), s[2].median(), s[3].median(),
                Ratio(s[2].median(), s[0].median()), Ratio(s[2].median(), s[1].median()),
                Ratio(s[3].median(), s[0].median()), PerFile(s[2].median(), files),
                Mib(s[2].peakKib), ok ? "" : "   (runs failed)");
}

std::vector<Sample> PassRuns(const Context& c, const std::string& root, const std::string& work,
                             bool cold) {
    const int r = c.options.readers;
    return Alternate(
        c, root,
        {{work + "-floor", 1}, {work + "-floor", r}, {work + "-core", r}, {work + "-core", 1}},
        work == "restore", cold);
}

void PassSection(const Context& c, std::size_t mailFiles, bool cold) {
    std::printf("\nPasses against the floors (N = %zu, median of %d runs, each in a fresh process)",
                mailFiles, c.options.reps);
    PrintPassHeader(c.options.readers);
    const std::string& root = c.archive.root;
    const auto checkWarm = PassRuns(c, root, "check", false);
    PrintPassRow("check pass, warm", checkWarm, mailFiles);
    const auto restoreWarm = PassRuns(c, root, "restore", false);
    PrintPassRow("restore pass, warm", restoreWarm, mailFiles);
    if (cold) {
        PrintPassRow("check pass, cold", PassRuns(c, root, "check", true), mailFiles);
        PrintPassRow("restore pass, cold", PassRuns(c, root, "restore", true), mailFiles);
    } else {
        std::printf("cold: not measured (%s)\n",
                    c.options.cold ? "the page cache can only be dropped as root" : "--no-cold");
    }
    std::printf(
        "differing in the check pass: %zu (1 reader: %zu); set by the restore pass: %zu "
        "(1 reader: %zu)\n",
        checkWarm[2].count, checkWarm[3].count, restoreWarm[2].count, restoreWarm[3].count);
    std::printf(
        "floors: check = stat, open, read <= 5000 bytes, close per file; restore = the check "
        "floor + one\nfutimens per file; with N threads, each thread takes the next file not "
        "yet taken. cold: the page\ncache, with the folder and file entries, dropped before "
        "each run\n");
}

// The restore pass with and without its journal, warm and (as root) cold, alternating.
void JournalSection(const Context& c, std::size_t mailFiles, bool cold) {
    const int r = c.options.readers;
    std::printf("\nRestore with and without its journal (N = %zu, %d readers, median of %d runs)\n",
                mailFiles, r, c.options.reps);
    std::printf("%-32s %9s %8s %7s %7s\n", "work", "ms", "us/file", "MiB", "ratio");
    for (const bool isCold : {false, true}) {
        if (isCold && !cold) {
            std::printf("cold: not measured\n");
            break;
        }
        const auto runs = Alternate(c, c.archive.root,
                                    {{"restore-core", r}, {"restore-journal", r}}, true, isCold);
        const std::string when = isCold ? "cold" : "warm";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            std::printf("%-32s %9.1f %8.2f %7.1f %7.2f%s\n",
                        ("restore, " + when + (i == 0 ? ", no journal" : ", journal")).c_str(),
                        runs[i].median(), PerFile(runs[i].median(), mailFiles),
                        Mib(runs[i].peakKib), Ratio(runs[i].median(), runs[0].median()),
                        runs[i].ok ? "" : "   (runs failed)");
        }
    }
    std::printf(
        "journal: one entry per file set, its batches synced (fsync) before they are "
        "set; goal <= 1.10\n");
}

// The RFC 5322 rules against the classic ones on an archive whose headers are about 10 KB,
// warm: the check with the new rules, and the classic check with and without its second look
// at the mails it leaves undated (the hint's cost).
void RfcSection(const Context& c, const ArchiveOptions& archive, std::size_t mailFiles) {
    const int r = c.options.readers;
    std::printf(
        "\nDate rules on headers of about %zu bytes (N = %zu, %d readers, warm, median of "
        "%d runs)\n",
        archive.headerBytes, mailFiles, r, c.options.reps);
    std::printf("%-36s %9s %8s %7s %7s\n", "work", "ms", "us/file", "MiB", "ratio");
    const auto runs = Alternate(
        c, archive.root, {{"check-no-hint", r}, {"check-core", r}, {"check-rfc", r}}, false, false);
    const char* labels[] = {"check, classic, no second look", "check, classic (with the hint)",
                            "check --rfc5322"};
    // The hint against the check without it; the new rules against the classic check.
    const double ratios[] = {1, Ratio(runs[1].median(), runs[0].median()),
                             Ratio(runs[2].median(), runs[1].median())};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::printf("%-36s %9.1f %8.2f %7.1f %7.2f%s\n", labels[i], runs[i].median(),
                    PerFile(runs[i].median(), mailFiles), Mib(runs[i].peakKib), ratios[i],
                    runs[i].ok ? "" : "   (runs failed)");
    }
    std::printf("differing: classic %zu, --rfc5322 %zu\n", runs[1].count, runs[2].count);
    std::printf(
        "ratios: the hint's second look against the classic check without it, goal <= 1.05; "
        "--rfc5322\nagainst the classic check, goal <= 1.15\n");
}

// ---- Whole processes: solvane-cli as users run it against the floor program. ----

// One whole-process run into `sample`: wall and CPU time as the parent measures them.
void RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                Sample& sample) {
    const std::optional<ProcessFigures> figures = TimeProcess(argv, environment);
    // solvane-cli's restore ends with 3 when some dates could not be set: still a full run.
    if (!figures || (figures->status != 0 && figures->status != 3)) {
        std::fprintf(stderr, "run failed: %s %s\n", argv[0].c_str(), argv[1].c_str());
        sample.ok = false;
        return;
    }
    sample.ms.push_back(figures->wallMs);
    sample.cpuMs.push_back(figures->cpuMs);
    sample.peakKib = std::max(sample.peakKib, figures->peakKib);
}

struct Process {
    std::vector<std::string> argv;
    bool cli = false;  // gets the journal folder in its environment
};

// Every process once per repetition, in turn; dates put back before each run of a restore,
// the page cache dropped right before each run when cold.
std::vector<Sample> AlternateProcesses(const Context& c, const std::vector<Process>& processes,
                                       bool resetDates, bool cold) {
    std::vector<Sample> samples(processes.size());
    const std::vector<std::string> environment = {"XDG_STATE_HOME=" + c.stateHome, "LANG=C.UTF-8",
                                                  "LC_ALL=C.UTF-8"};
    for (int rep = 0; rep < c.options.reps; ++rep) {
        for (std::size_t p = 0; p < processes.size(); ++p) {
            if (resetDates && !ResetDates(c.archive)) samples[p].ok = false;
            if (cold && !DropCaches()) samples[p].ok = false;
            RunProcess(processes[p].argv,
                       processes[p].cli ? environment : std::vector<std::string>{}, samples[p]);
        }
    }
    if (resetDates && !ResetDates(c.archive)) samples.back().ok = false;
    return samples;
}

// A row of medians: wall and CPU of each process, then the ratios asked for.
void PrintProcessRow(const std::string& label, const std::vector<Sample>& s,
                     const std::vector<std::pair<std::size_t, std::size_t>>& wallRatios,
                     const std::vector<std::pair<std::size_t, std::size_t>>& cpuRatios) {
    const bool ok = std::all_of(s.begin(), s.end(), [](const Sample& x) { return x.ok; });
    std::printf("%-22s", label.c_str());
    for (const Sample& sample : s) std::printf(" %8.1f %8.1f", sample.median(), sample.cpuMedian());
    std::printf("  |");
    for (const auto& [a, b] : wallRatios) {
        std::printf(" %5.2f", Ratio(s[a].median(), s[b].median()));
    }
    std::printf("  |");
    for (const auto& [a, b] : cpuRatios) {
        std::printf(" %5.2f", Ratio(s[a].cpuMedian(), s[b].cpuMedian()));
    }
    std::printf("%s\n", ok ? "" : "   (runs failed)");
}

void ProcessSection(const Context& c, std::size_t mailFiles, bool cold) {
    const int r = c.options.readers;
    const std::string rs = std::to_string(r);
    const std::string& root = c.archive.root;
    std::printf(
        "\nWhole processes: solvane-cli against the floor program (N = %zu, median of %d runs, "
        "ms)\n",
        mailFiles, c.options.reps);
    // Warm, the parallel floor is left out: it is no goal's measure, and each row costs
    // minutes at N = 100 000.
    std::printf("%-22s %17s %17s %17s  | %-5s |  %s\n", "", "floor 1 thread",
                ("cli -j " + rs).c_str(), "cli -j 1", "wall", "cpu ratios");
    std::printf("%-22s", "work");
    for (int i = 0; i < 3; ++i) std::printf(" %8s %8s", "wall", "cpu");
    std::printf("  | %5s |  %5s %5s\n", ("j" + rs + "/f1").c_str(), "j1/f1",
                ("j" + rs + "/f1").c_str());
    for (const std::string work : {"check", "restore"}) {
        const std::vector<Process> processes = {
            {{c.floor, work, root, "1"}},
            {{c.cli, work, "-r", "-j", rs, root}, true},
            {{c.cli, work, "-r", "-j", "1", root}, true},
        };
        const auto warm = AlternateProcesses(c, processes, work == "restore", false);
        PrintProcessRow(work + " -r, warm", warm, {{1, 0}}, {{2, 0}, {1, 0}});
    }
    if (!cold) {
        std::printf("cold: not measured\n");
    } else {
        for (const std::string work : {"check", "restore"}) {
            std::vector<Process> processes = {
                {{c.floor, work, root, rs}},
                {{c.cli, work, "-r", "-j", rs, root}, true},
            };
            // The restore also without its journal, to tell the journal's share from the rest.
            if (work == "restore") {
                processes.push_back({{c.cli, work, "-r", "-j", rs, "--no-journal", root}, true});
            }
            const auto runs = AlternateProcesses(c, processes, work == "restore", true);
            const bool ok =
                std::all_of(runs.begin(), runs.end(), [](const Sample& x) { return x.ok; });
            std::printf(
                "%-22s floor %s thr. %8.1f ms (cpu %7.1f), cli -j %s %8.1f ms (cpu %7.1f): "
                "wall %.2f%s\n",
                (work + " -r, cold").c_str(), rs.c_str(), runs[0].median(), runs[0].cpuMedian(),
                rs.c_str(), runs[1].median(), runs[1].cpuMedian(),
                Ratio(runs[1].median(), runs[0].median()), ok ? "" : "   (runs failed)");
            if (work == "restore") {
                std::printf("%-22s %25s cli -j %s %8.1f ms (cpu %7.1f): wall %.2f\n",
                            "  --no-journal, cold", "", rs.c_str(), runs[2].median(),
                            runs[2].cpuMedian(), Ratio(runs[2].median(), runs[0].median()));
            }
        }
    }
    std::printf(
        "floor program: the walk, then stat, open, read <= 5000 bytes, close per file "
        "(restore: + futimens),\nby 1 or %d threads; solvane-cli writes its list to /dev/null "
        "and its restore writes its journal\n(also shown cold without it).\n"
        "goals: warm cli -j %d / floor 1 <= 1.0 (restore: against the restore floor); "
        "cpu cli 1 / floor 1 <= 1.3;\ncold cli -j %d / floor %d threads <= 1.05\n",
        r, r, r, r);
}

// A Maildir check against an .eml check of the same mails with the same date rules: what the
// Maildir walk and its tests of each folder cost.
void MaildirSection(const Context& c, const std::string& base) {
    std::string error;
    const std::string maildir = base + "/maildir";
    const std::size_t mails = MirrorAsMaildir(c.archive.root, maildir, error);
    if (mails == 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    const std::string rs = std::to_string(c.options.readers);
    const auto runs =
        AlternateProcesses(c,
                           {{{c.cli, "check", "-r", "--rfc5322", "-j", rs, c.archive.root}, true},
                            {{c.cli, "check", "--maildir", "-j", rs, maildir}, true}},
                           false, false);
    std::printf("\nMaildir: the same %zu mails as a Maildir store (median of %d runs, warm)\n",
                mails, c.options.reps);
    PrintProcessRow("check: eml / maildir", runs, {{1, 0}}, {{1, 0}});
    std::printf(
        "(wall and cpu ms of check -r --rfc5322 on the .eml tree, then of check --maildir;"
        "\nratios maildir / eml) goal: wall <= 1.10\n");
}

// The warm check pass's time per file on trees of N/4, N and (with --scale) 4 N mails, so
// that a cost growing faster than the number of files shows.
void ScaleSection(const Context& c, std::size_t mailFiles, const std::string& bigRoot,
                  std::size_t bigFiles) {
    std::printf("\nWarm check pass per file as N grows (%d readers)\n", c.options.readers);
    struct Tree {
        std::string name;
        std::string root;
    };
    std::vector<Tree> trees = {{"N/4", c.archive.root + "/" + kFirstAccount},
                               {"N", c.archive.root}};
    if (!bigRoot.empty()) trees.push_back({"4N", bigRoot});
    for (const Tree& tree : trees) {
        const auto runs = Alternate(
            c, tree.root, {{"check-floor", 1}, {"check-core", c.options.readers}}, false, false);
        const std::size_t files = tree.root == bigRoot ? bigFiles
                                  : tree.name == "N"   ? mailFiles
                                                       : runs[0].count;
        std::printf(
            "  %-4s = %7zu files: floor 1 thread %6.2f us/file, core %6.2f us/file, ratio %.2f\n",
            tree.name.c_str(), files, PerFile(runs[0].median(), files),
            PerFile(runs[1].median(), files), Ratio(runs[1].median(), runs[0].median()));
    }
}

// The parallel floor on a share: every file's reads by this many threads at once.
constexpr int kShareFloorThreads = 64;

// Check and restore on the archive seen through a share that answers each request after a
// delay, as users run them (default options, the restore with its journal beside the
// archive, not on the share), against the parallel floor: the same reads (and, for the
// restore, the same settings) by 64 threads, the walk not counted. Dates are put back on the
// archive's own folder before each restore, which the share shows at once.
void ShareSection(const Context& c) {
    const std::string& mount = c.options.share;
    const std::string threads = std::to_string(kShareFloorThreads);
    std::printf("\nshare: %s ms a request (N = %zu, median of %d runs, ms)\n",
                c.options.shareDelay.c_str(), c.options.files, c.options.reps);
    const std::vector<std::string> environment = {"XDG_STATE_HOME=" + c.stateHome, "LANG=C.UTF-8",
                                                  "LC_ALL=C.UTF-8"};
    Sample floors[2], cli[2];
    const char* works[2] = {"check", "restore"};
    for (int rep = 0; rep < c.options.reps; ++rep) {
        for (int w = 0; w < 2; ++w) {
            const bool restore = w == 1;
            if (restore && !ResetDates(c.archive)) floors[w].ok = false;
            Run({c.self, "--child", std::string(works[w]) + "-floor", mount, threads}, floors[w]);
            if (restore && !ResetDates(c.archive)) cli[w].ok = false;
            RunProcess({c.cli, works[w], "-r", mount}, environment, cli[w]);
        }
    }
    if (!ResetDates(c.archive)) cli[1].ok = false;
    std::printf("%-22s %14s %14s %7s %14s\n", "work", ("floor " + threads + " thr.").c_str(),
                "solvane-cli", "ratio", "cli cpu");
    for (int w = 0; w < 2; ++w) {
        std::printf("%-22s %14.1f %14.1f %7.2f %14.1f%s\n", (std::string(works[w]) + " -r").c_str(),
                    floors[w].median(), cli[w].median(), Ratio(cli[w].median(), floors[w].median()),
                    cli[w].cpuMedian(), floors[w].ok && cli[w].ok ? "" : "   (runs failed)");
    }
    std::printf("restore -r / check -r: %.2f\n", Ratio(cli[1].median(), cli[0].median()));
    std::printf(
        "floor: stat, open, read <= 5000 bytes, close per file (restore: + futimens) by %s "
        "threads, the walk\nnot counted; solvane-cli: the whole process, walk included, "
        "default options, the restore with\nits journal. goals: check <= 1.25 x the floor, "
        "restore <= 1.5 x the check\n",
        threads.c_str());
}

// One piece of the window's work against the core's own time for it, on the tree `root`.
void CompareWindow(const Context& c, const char* coreWork, const char* windowWork,
                   const std::string& root, Sample& core, Sample& window) {
    for (int rep = 0; rep < c.options.reps; ++rep) {
        Run({c.self, "--child", coreWork, root}, core);
        Run({c.windowProgram, "--child", windowWork, root}, window);
    }
}

// The window's fill of its lists against the core doing the same work, on one account of the
// archive (about N/4 files in a quarter of the folders) and on the whole archive, so that the
// costs per file show whether anything grows faster than the number of files.
void WindowSection(const Context& c) {
    std::printf("\nWindow (offscreen) against the core's own time for the same work");
    PrintHeader("core", "window");
    const std::string roots[2] = {c.archive.root + "/" + kFirstAccount, c.archive.root};
    const char* names[2] = {"N/4", "N"};
    double ownCost[2][2] = {};
    double windowMs[2][2] = {};
    double stallMs[2] = {};
    std::size_t fileCount[2] = {};
    for (std::size_t s = 0; s < 2; ++s) {
        Sample chooseCore, chooseWindow, checkCore, checkWindow;
        CompareWindow(c, "walk-core", "choose", roots[s], chooseCore, chooseWindow);
        CompareWindow(c, "check-core", "check", roots[s], checkCore, checkWindow);
        const std::size_t files = chooseCore.count;
        const std::string size = std::string(names[s]) + " = " + std::to_string(files);
        if (chooseWindow.count != chooseCore.count || checkWindow.count != checkCore.count) {
            std::printf(
                "the window's lists disagree with the core: %zu and %zu paths, %zu and %zu "
                "differing files\n",
                chooseWindow.count, chooseCore.count, checkWindow.count, checkCore.count);
        }
        PrintRow("folder choice, " + size, chooseCore, chooseWindow, files);
        PrintRow("check pass, " + size, checkCore, checkWindow, files);
        ownCost[s][0] = PerFile(chooseWindow.median() - chooseCore.median(), files);
        ownCost[s][1] = PerFile(checkWindow.median() - checkCore.median(), files);
        windowMs[s][0] = chooseWindow.median();
        windowMs[s][1] = checkWindow.median();
        fileCount[s] = files;
        stallMs[0] = Longest(chooseWindow.stallMs);
        stallMs[1] = Longest(checkWindow.stallMs);
    }
    std::printf(
        "the window's own cost per file (window - core), N/4 -> N: folder choice %.2f -> "
        "%.2f us, check pass %.2f -> %.2f us\n",
        ownCost[0][0], ownCost[1][0], ownCost[0][1], ownCost[1][1]);
    // The difference of two separately measured times is noisy at N/4; the window's own
    // times alone tell more plainly how it grows.
    std::printf(
        "the window's time N/4 -> N for %.2f times the files: folder choice %.2f times, "
        "check pass %.2f times\n",
        Ratio(static_cast<double>(fileCount[1]), static_cast<double>(fileCount[0])),
        Ratio(windowMs[1][0], windowMs[0][0]), Ratio(windowMs[1][1], windowMs[0][1]));
    // At N, the longest of all runs: how long the window at worst did not answer.
    std::printf("longest stall, folder choice: %.0f ms\n", stallMs[0]);
    std::printf("longest stall, check pass: %.0f ms\n", stallMs[1]);
}

bool Generate(const ArchiveOptions& archive, ArchiveSummary& summary) {
    const Clock::time_point start = Clock::now();
    std::string error;
    if (!GenerateArchive(archive, summary, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // Warm the tree: every folder listed and every mail file read once.
    const std::size_t found = FloorWalk(archive.root);
    const std::size_t bytes = FloorCheck(ListMailPaths(archive.root));
    std::printf(
        "archive %s: %zu mail files (%zu found), %zu other files, %zu folders, "
        "%.1f MiB; written and warmed in %.1f s (%zu bytes read)\n",
        archive.root.c_str(), summary.mailFiles, found, summary.otherFiles, summary.folders,
        Mib(summary.bytes / 1024), MillisecondsSince(start) / 1000, bytes);
    return true;
}

void PrintKinds(const ArchiveSummary& s) {
    const auto pct = [&](std::size_t n) {
        return 100.0 * static_cast<double>(n) / static_cast<double>(s.mailFiles);
    };
    std::printf(
        "mails: %.1f%% Received with TAB \"for\" lines, %.1f%% Received with \"for\" on "
        "the first line, %.1f%% Date only, %.1f%% without a date; %.1f%% bare LF\n",
        pct(s.receivedTab), pct(s.receivedLine), pct(s.dateOnly), pct(s.undated), pct(s.bareLf));
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--files" && hasValue) {
            options.files = std::stoul(argv[++i]);
        } else if (arg == "--reps" && hasValue) {
            options.reps = std::stoi(argv[++i]);
        } else if (arg == "--readers" && hasValue) {
            options.readers = std::stoi(argv[++i]);
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--no-cold") {
            options.cold = false;
        } else if (arg == "--scale") {
            options.scale = true;
        } else if (arg == "--no-window") {
            options.window = false;
        } else if (arg == "--generate" && hasValue) {
            options.generate = argv[++i];
        } else if (arg == "--reset" && hasValue) {
            options.reset = argv[++i];
        } else if (arg == "--header-bytes" && hasValue) {
            options.headerBytes = std::stoul(argv[++i]);
        } else if (arg == "--years" && hasValue) {
            options.years = std::stoi(argv[++i]);
        } else if (arg == "--share" && hasValue) {
            options.share = argv[++i];
        } else if (arg == "--share-source" && hasValue) {
            options.shareSource = argv[++i];
        } else if (arg == "--share-delay" && hasValue) {
            options.shareDelay = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: solvane-bench [--files N] [--reps R] [--readers R] [--keep]\n"
                         "                     [--no-window] [--no-cold] [--scale]\n"
                         "       solvane-bench [--files N] [--years Y] [--header-bytes B]\n"
                         "                     --generate|--reset FOLDER\n"
                         "       solvane-bench [--files N] [--years Y] [--reps R] --share MOUNT\n"
                         "                     --share-source FOLDER --share-delay D\n");
            return false;
        }
    }
    if (options.share.empty() != options.shareSource.empty()) return false;
    return options.files >= 4 && options.reps >= 1 && options.readers >= 1 && options.years >= 1;
}

// Freeing the blocks of 100 000 files takes minutes on a file system mounted with "discard",
// where each unlink waits for the device, so a detached process at low priority removes the
// archive and the benchmark's own time ends with its last figure. Its output goes nowhere,
// so a pipe behind the benchmark closes when the benchmark ends.
void RemoveInBackground(const std::string& base) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) {
        if (pid < 0) {
            RemoveTree(base);
        } else {
            std::printf("\nremoving %s in the background (process %d)\n", base.c_str(), pid);
        }
        return;
    }
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    (void)::nice(19);
    constexpr int kWhoProcess = 1, kClassBestEffort = 2, kLowest = 7;
    ::syscall(SYS_ioprio_set, kWhoProcess, 0, kClassBestEffort << 13 | kLowest);
    RemoveTree(base);
    ::_exit(0);
}

// --generate and --reset: the archive alone, for profiling a single phase by hand.
int RunArchiveOnly(const Options& options) {
    const ArchiveOptions archive{options.generate.empty() ? options.reset : options.generate,
                                 options.files, ArchiveOptions{}.seed, options.years,
                                 options.headerBytes};
    std::string error;
    ArchiveSummary summary;
    const bool ok = options.generate.empty() ? ResetArchiveDates(archive, error)
                                             : GenerateArchive(archive, summary, error);
    if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
    return ok ? 0 : 1;
}

int RunBenchmark(const Options& options) {
    if (!options.generate.empty() || !options.reset.empty()) return RunArchiveOnly(options);
    Context c;
    c.options = options;
    const std::string folder = OwnFolder();
    c.self = folder + "/solvane-bench";
    c.cli = folder + "/../cli/solvane-cli";
    c.floor = folder + "/solvane-floor";
    const std::string windowProgram = folder + "/solvane-bench-window";
    if (options.window && ::access(windowProgram.c_str(), X_OK) == 0) {
        c.windowProgram = windowProgram;
    }
    std::string base = "/tmp/solvane-bench-XXXXXX";
    if (::mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    c.archive = {base + "/archiv", options.files, ArchiveOptions{}.seed, options.years};
    c.stateHome = base + "/state";
    if (!options.share.empty()) {
        c.archive.root = options.shareSource;
        ShareSection(c);
        RemoveTree(base);
        return 0;
    }
    ArchiveSummary summary;
    bool ok = Generate(c.archive, summary);
    const bool cold = options.cold && DropCaches();
    if (ok) {
        PrintKinds(summary);
        ProcessSection(c, summary.mailFiles, cold);
        CoreSection(c, summary.mailFiles, cold);
        PassSection(c, summary.mailFiles, cold);
        JournalSection(c, summary.mailFiles, cold);
        ArchiveOptions longHeaders = c.archive;
        longHeaders.root = base + "/lange-koepfe";
        longHeaders.headerBytes = kLongHeaderBytes;
        ArchiveSummary longSummary;
        if (Generate(longHeaders, longSummary)) RfcSection(c, longHeaders, longSummary.mailFiles);
        MaildirSection(c, base);
    }
    if (ok) {
        std::string bigRoot;
        ArchiveSummary big;
        if (options.scale) {
            const ArchiveOptions bigArchive{base + "/gross", 4 * options.files,
                                            ArchiveOptions{}.seed + 1};
            if (Generate(bigArchive, big)) bigRoot = bigArchive.root;
        }
        ScaleSection(c, summary.mailFiles, bigRoot, big.mailFiles);
    }
    if (ok && !c.windowProgram.empty()) {
        WindowSection(c);
    } else if (ok) {
        std::printf("\nWindow: not measured (%s)\n",
                    options.window ? "solvane-bench-window is not built" : "--no-window");
    }
    if (!options.keep) RemoveInBackground(base);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace solvane::bench

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--child") == 0) {
        // A measured run starts as the programs do: with room for the descriptors a pass
        // may keep open.
        solvane::os::RaiseHandleLimit();
        return solvane::bench::RunPhase(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 1);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
    solvane::bench::Options options;
    if (!solvane::bench::ParseOptions(argc, argv, options)) return 2;
    return solvane::bench::RunBenchmark(options);
}
