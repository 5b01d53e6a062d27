// Reading and setting a mail file's modification date (its last-write time) as a local
// date and time. Every value passes through the packed MS-DOS date and time format on its
// way in and out, so file dates have a resolution of 2 seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/DateTimeValue.h"

namespace solvane {

// MS-DOS date and time: bits 0-4 second / 2, 5-10 minute, 11-15 hour, 16-20 day,
// 21-24 month, 25-31 year - 1980. 0 holds no valid date.
using PackedFileDate = std::uint32_t;

// Packs a local date for setting: rounds to whole milliseconds (ties to even), drops the
// milliseconds and an odd second. 0 when the year lies outside 1980-2099.
[[nodiscard]] PackedFileDate PackForSetting(DateTimeValue date);

// The local date and time a packed value stands for; nullopt for an invalid value.
[[nodiscard]] std::optional<CivilDateTime> UnpackFileDate(PackedFileDate packed);

// The file's last-write time in local time at 2-second resolution; 0 when no regular file
// is found under `path` (missing, a folder, empty path). Never opens the file.
[[nodiscard]] DateTimeValue GetFileModDate(std::u16string_view path);

// Sets the file's last-write time alone to `date` (local time). False, and the file
// unchanged, when the date packs to 0, when `path` names no regular file, when the file is
// read-only or can't be opened for reading and writing, or when setting fails.
[[nodiscard]] bool SetFileModDate(std::u16string_view path, DateTimeValue date);

}  // namespace solvane
