// What the Windows sources of the seam share: the UTF-8 of the programs and the UTF-16 of
// the system, the long form of the paths the wide calls get, a handle closed when it goes,
// the count of a FILETIME, and the look-ups of what a path leads to. For os/windows/ alone.
//
// Every call is the wide (UTF-16) one, so a name works whatever the system's ANSI code page
// holds, and every absolute path goes to the system in the "\\?\" form, so paths longer
// than MAX_PATH work too.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/Folders.h"
#include "os/Handle.h"

namespace solvane::os {

inline constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";

// Seconds from 1601-01-01 (the start of a FILETIME) to 1970-01-01.
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;  // a FILETIME counts 100 ns

// ---- Text ----

// UTF-8 to UTF-16. A byte that starts no sequence becomes U+DC80 + byte, as in the
// programs' own WidenName, so a path keeps every byte it was given; an encoded lone
// surrogate, as Narrow writes one, is read back as itself.
std::wstring Widen(std::string_view s);

// UTF-16 to UTF-8 into `out`. A lone surrogate (Windows names may hold one) is written as
// the three bytes of its value, which Widen reads back as the same surrogate.
void Narrow(std::wstring_view wide, std::string& out);
std::string Narrow(std::wstring_view wide);

// ---- Paths ----

// The form of `path` that the wide calls get: "/" turned into "\", relative paths made
// full, and the "\\?\" prefix put in front, which lifts the MAX_PATH limit. Nothing for a
// path that names no file: empty, holding a NUL, or in the device namespace ("\\.\",
// pipes and devices, which are never opened).
std::optional<std::wstring> SystemPath(const std::string& path);

// A folder's path without the trailing separators, which CreateFileW doesn't take; a
// drive root keeps its own ("\\?\C:" would name the volume, not its root folder).
std::wstring WithoutTrailingSeparator(std::wstring path);

// ---- Handles and times ----

struct HandleTraits {
    using Value = HANDLE;
    static HANDLE None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE handle) noexcept {
        return handle != INVALID_HANDLE_VALUE && handle != nullptr;
    }
    static void Close(HANDLE handle) noexcept { ::CloseHandle(handle); }
};

// A handle closed when it goes.
using Handle = UniqueHandle<HandleTraits>;

inline HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);  // NOLINT: the seam keeps handles as integers
}

inline std::int64_t TicksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

// ---- Look-ups ----

// What a look-up finds: attributes and last-write time of the entry, links followed.
struct Found {
    DWORD attributes = 0;
    FILETIME lastWrite{};
};

// Opens what `path` leads to (links followed) for its attributes alone. Such a handle
// reads no data, so no sharing mode of another program keeps it out, and with
// FILE_FLAG_BACKUP_SEMANTICS it opens folders too.
Handle OpenForAttributes(const std::wstring& path);

// Looks `path` up without opening the file: the times come from the folder's entry, so a
// file that another program holds open without sharing still gives its date. A link (or
// another reparse point) carries times of its own; for it, what it leads to is asked.
std::optional<Found> LookUp(const std::wstring& path);

// Identity of the folder `path` leads to (links and junctions followed): volume serial
// number and file index. Nothing when it is no folder.
std::optional<FolderId> IdentifyFolder(const std::wstring& path);

}  // namespace solvane::os
