// Linux: the offset of local time in force now.
#include "os/Time.h"

#include <ctime>

namespace solvane::os {

std::int64_t CurrentUtcOffsetSeconds() {
    // The zone is loaded once per process: with TZ unset every tzset() looks at
    // /etc/localtime again, a system call per file date. localtime_r still gives the offset
    // in force at this moment, daylight saving time included. Whoever changes TZ while the
    // program runs (the tests do) calls tzset() after it.
    static const bool zoneLoaded = (::tzset(), true);
    (void)zoneLoaded;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace solvane::os
