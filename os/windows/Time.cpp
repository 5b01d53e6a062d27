// Windows: the offset of local time in force now.
#include "os/Time.h"

#include "os/windows/Shared.h"

namespace solvane::os {

std::int64_t CurrentUtcOffsetSeconds() {
    // The system converts with the offset in force at this moment, daylight saving time
    // included: the difference of the local and the universal form of now is that offset.
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    FILETIME local;
    if (!::FileTimeToLocalFileTime(&now, &local)) return 0;
    return (TicksOf(local) - TicksOf(now)) / kTicksPerSecond;
}

}  // namespace solvane::os
