// A temporary folder for tests, removed with everything in it (also read-only and
// unreadable parts) when the test ends.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/DateTimeValue.h"

namespace solvane::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path (UTF-8), without a trailing separator.
    [[nodiscard]] const std::string& path() const { return path_; }
    // path() + separator + relative, each "/" in `relative` turned into the platform's
    // separator (os::kPathSeparator), so the result reads as the collection writes paths.
    [[nodiscard]] std::string operator/(std::string_view relative) const;

    // Writes `bytes` to the file `relative` (folders on the way are created) and returns its
    // full path.
    std::string Write(std::string_view relative, std::string_view bytes) const;
    // Creates the folder `relative` (and its parents) and returns its full path.
    std::string MakeFolder(std::string_view relative) const;

  private:
    std::string path_;
};

// The std::filesystem path of a path of the programs (on Windows: its UTF-16 form, not
// the ANSI code page's).
[[nodiscard]] std::filesystem::path PathOf(const std::string& path);

// Seconds since 1970 of the local time `t`, by the zone's rules at that date (the tests run
// in a zone without daylight saving time, where that is also the offset in force now).
[[nodiscard]] std::time_t LocalSeconds(const CivilDateTime& t);
// Sets a file's last-write time to the local date and time `t` (access time unchanged).
void SetLocalMTime(const std::string& path, const CivilDateTime& t);
// Sets a file's access and last-write times (links followed).
void SetTimes(const std::string& path, const struct timespec& accessed,
              const struct timespec& modified);
// A file's last-write and access times as read by stat (links followed).
struct FileTimes {
    struct timespec modified;
    struct timespec accessed;
};
[[nodiscard]] FileTimes StatTimes(const std::string& path);
// A file's last-write time in whole seconds.
[[nodiscard]] inline std::time_t ModifiedSeconds(const std::string& path) {
    return StatTimes(path).modified.tv_sec;
}
// The whole content of a file (empty when it can't be read).
[[nodiscard]] std::string ReadAll(const std::string& path);

}  // namespace solvane::testing
