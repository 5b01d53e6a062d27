// The roots of paths, by the rules of either platform, for UTF-8 and UTF-16 paths alike:
// what a path starts with that no ".." can leave and that needs no current folder.
#pragma once

#include <cstddef>
#include <string_view>

namespace solvane {

// Whether `c` stands between names: '/' always, and `separator` ('\\' on Windows, where
// both separate).
template <class Char>
[[nodiscard]] constexpr bool IsPathSeparator(Char c, Char separator) {
    return c == Char('/') || c == separator;
}

// How long the root `path` starts with is, the separator after it included; 0 for a relative
// path. With '/' as `separator` (POSIX) the root is "/". With '\\' (Windows, '/' counting as
// well): a drive, "C:\" or "C:" alone (which counts from that drive's current folder); a
// network share, "\\server\share\", whose server and share names belong to the root, so
// that ".." never leaves the share; or one separator, the root of the current drive.
[[nodiscard]] std::size_t RootLength(std::string_view path, char separator);
[[nodiscard]] std::size_t RootLength(std::u16string_view path, char16_t separator);

}  // namespace solvane
