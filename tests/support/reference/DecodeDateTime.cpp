#include "tests/support/reference/DecodeDateTime.h"

#include <cmath>
#include <cstdint>

namespace solvane::testing {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

}  // namespace

CivilDateTime DecodeDateTime(DateTimeValue value) {
    // Work on the linear millisecond count; OLE's negative values keep the time as a
    // positive fraction behind the (negative) day number.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    auto days = static_cast<std::int64_t>(whole);
    auto ms = static_cast<std::int64_t>(std::nearbyint(fraction * static_cast<double>(kMsPerDay)));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    CivilDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

}  // namespace solvane::testing
