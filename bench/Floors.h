// The floors: the least file-system work that collection and the passes can't avoid, done
// with plain POSIX calls and nothing else. The core's figures are read against these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::bench {

// True for names that "*.eml" matches, ASCII letters compared without regard to case.
[[nodiscard]] bool IsMailName(std::string_view name);

// Collection floor: an opendir/readdir walk of the whole tree below `root` that descends into
// every folder and matches every file name; builds no paths and stores nothing. Returns the
// number of matching names.
[[nodiscard]] std::size_t FloorWalk(const std::string& root);

// Check floor: for each path stat, open, one read of up to 5000 bytes, close. Returns the
// bytes read, so that nothing can be optimised away. With `threads` above 1, that many
// threads share the paths, each taking the next one not yet taken: the parallel floor.
[[nodiscard]] std::size_t FloorCheck(const std::vector<std::string>& paths, int threads = 1);

// Restore floor: the check floor plus one futimens per file, setting `seconds` (UTC) as the
// modification date.
[[nodiscard]] std::size_t FloorRestore(const std::vector<std::string>& paths, std::int64_t seconds,
                                       int threads = 1);

// The full paths of the mail files below `root` in the order the collection lists them
// (each folder's files by name, then each sub-folder by name). Used to set up the pass
// floors; not a floor itself.
[[nodiscard]] std::vector<std::string> ListMailPaths(const std::string& root);

}  // namespace solvane::bench
