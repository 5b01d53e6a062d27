// Reading and setting a mail file's modification date (its last-write time) as a local
// date and time. Every value passes through the packed MS-DOS date and time format on its
// way in and out, so file dates have a resolution of 2 seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/DateTimeValue.h"
#include "os/File.h"
#include "os/Time.h"

namespace solvane {

// MS-DOS date and time: bits 0-4 second / 2, 5-10 minute, 11-15 hour, 16-20 day,
// 21-24 month, 25-31 year - 1980. 0 holds no valid date.
using PackedFileDate = std::uint32_t;

// Packs a local date for setting: rounds to whole milliseconds (ties to even), drops the
// milliseconds and an odd second. 0 when the year lies outside 1980-2099.
[[nodiscard]] PackedFileDate PackForSetting(DateTimeValue date);

// The local date and time a packed value stands for; nullopt for an invalid value.
[[nodiscard]] std::optional<CivilDateTime> UnpackFileDate(PackedFileDate packed);

// The file's last-write time in local time at 2-second resolution; 0 when the look-up found
// no regular file (missing, a folder, empty path). Read from the look-up, so a file that
// could not be opened still gives its date. Local time uses the offset from UTC in force
// now, not the one at the stored date. A time between two even seconds reads as the even
// second below; a time outside 1980-2107, which has no packed form, reads as that time cut
// to the even second below.
[[nodiscard]] DateTimeValue GetFileModDate(const os::File& file);

// The file date GetFileModDate gives for a file whose last-write time is `lastWrite`; 0 for
// nullopt (no regular file).
[[nodiscard]] DateTimeValue FileModDateOf(const std::optional<os::UtcTime>& lastWrite);

// Sets the last-write time alone of `file`, opened from `path`, to `date` (local time,
// converted with the offset from UTC in force now), when the file lies inside `folder` (see
// os::ChosenFolder::SetLastWrite). Anything but Set leaves the file unchanged and says why:
// NoPackedForm when the date packs to 0; else the file is not open, lies outside the
// folder, is read-only (no write permission bit at all, whoever runs the program), may
// not be written (on POSIX systems only the file's owner may set its times), or the file
// system kept another time.
[[nodiscard]] os::SetResult SetFileModDate(const os::ChosenFolder& folder, const os::File& file,
                                           const std::string& path, DateTimeValue date);

// The last-write time SetFileModDate stores for `date`; nullopt when the date packs to 0
// and no time is set.
[[nodiscard]] std::optional<os::UtcTime> LastWriteForSetting(DateTimeValue date);

}  // namespace solvane
