// solvane-floor: the least a program must do to check or restore a folder of mails, as a
// whole process of its own, so that solvane-cli run as users run it is measured against a
// process that starts, walks, reads and ends as well.
//
//   solvane-floor check|restore FOLDER [THREADS]
//
// Walks the tree below FOLDER (each folder's mail files by name, then its sub-folders), then
// per mail file stat, open, one read of up to 5000 bytes and close; restore also sets one
// date per file (futimens). With THREADS above 1 that many threads share the files, each
// taking the next one not yet taken, and do nothing else: the parallel floor. Writes the
// number of files and the bytes read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Floors.h"

namespace {

// 2005-03-15 10:20:30 UTC, as in the benchmark's in-process restore floor.
constexpr std::int64_t kFloorDate = 1110882030;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 ||
        (std::strcmp(argv[1], "check") != 0 && std::strcmp(argv[1], "restore") != 0)) {
        std::fprintf(stderr, "usage: solvane-floor check|restore FOLDER [THREADS]\n");
        return 2;
    }
    const bool restore = std::strcmp(argv[1], "restore") == 0;
    const int threads = argc == 4 ? std::atoi(argv[3]) : 1;
    const std::vector<std::string> paths = solvane::bench::ListMailPaths(argv[2]);
    const std::size_t bytes = restore ? solvane::bench::FloorRestore(paths, kFloorDate, threads)
                                      : solvane::bench::FloorCheck(paths, threads);
    std::printf("%zu files, %zu bytes\n", paths.size(), bytes);
    return paths.empty() ? 1 : 0;
}
