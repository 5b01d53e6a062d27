// Small helpers for building file-system fixtures in the tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/DateTimeValue.h"

namespace solvane::testing {

[[nodiscard]] CivilDateTime At(int year, int month, int day, int hour, int minute, int second,
                               int millisecond = 0);

// Whether the file system the tests run on can hold FIFOs and Unix sockets (not on
// Windows), and symbolic links (on Windows only with a privilege or in developer mode, and
// never under Wine). A test that needs one skips without it.
[[nodiscard]] bool CanMakeFifos();
[[nodiscard]] bool CanMakeLinks();

// Creates a FIFO, a symbolic link, or a listening Unix socket bound to `path`.
void MakeFifo(const std::string& path);
void MakeLink(const std::string& target, const std::string& link);
void MakeSocket(const std::string& path);

// POSIX permission bits; on Windows only whether anybody may write: the read-only attribute.
void ChangeMode(const std::string& path, mode_t mode);
[[nodiscard]] mode_t ModeOf(const std::string& path);

// Sets TZ for the life of the object and puts the old value back afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const std::string& tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

}  // namespace solvane::testing
