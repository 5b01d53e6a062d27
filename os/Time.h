// Time as the seam hands it over: a moment in UTC to the nanosecond, and the offset of local
// time in force now (os/linux/Time.cpp, os/windows/Time.cpp).
#pragma once

#include <cstdint>

namespace solvane::os {

// Seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct UtcTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// The offset of local time from UTC, in seconds, in force at the moment of the call
// (daylight saving time included when it is in force now).
[[nodiscard]] std::int64_t CurrentUtcOffsetSeconds();

}  // namespace solvane::os
