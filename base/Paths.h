// Paths by the rules of either platform, without a system call: the roots, for UTF-8 and
// UTF-16 paths alike (what a path starts with that no ".." can leave and that needs no
// current folder); a folder made absolute as the command line takes it; a path made whole,
// compared and cut to its folder as the windows find their help. Both programs take the
// same root from the same path, "\\server\share\" included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace solvane {

// A path in its two forms, for code that has both at hand: as shown (UTF-16, as the lists
// hold it) and as the system takes it (its narrow form, see NarrowName in base/Text.h).
// Neither is owned.
struct PathPair {
    std::u16string_view shown;
    std::string_view system;
};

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

// How a platform writes paths: the character between names (Windows takes '/' as well), and
// whether two names that differ only in case name the same file.
struct PathRules {
    char16_t separator;
    bool caseBlind;
};
inline constexpr PathRules kPosixPaths{u'/', false};
inline constexpr PathRules kWindowsPaths{u'\\', true};
#ifdef _WIN32
inline constexpr PathRules kPlatformPaths = kWindowsPaths;
#else
inline constexpr PathRules kPlatformPaths = kPosixPaths;
#endif

// `folder` (a whole path) and `relative` (names with '/' between them) as one path in the
// platform's form: its separator between names, none twice in a row, "." names left out and
// each ".." taking away the name before it, never the root ("/", "C:\", or a network share's
// "\\server\share").
[[nodiscard]] std::u16string WholePath(std::u16string_view folder, std::u16string_view relative,
                                       PathRules rules = kPlatformPaths);
// Whether two whole paths name the same place: the same text, but for the case of ASCII
// letters where the platform's names ignore case.
[[nodiscard]] bool SamePath(std::u16string_view one, std::u16string_view other,
                            PathRules rules = kPlatformPaths);
// The folder part of a whole path: up to its last separator, which is kept only where it is
// the root "/".
[[nodiscard]] std::u16string FolderOf(std::u16string_view path, PathRules rules = kPlatformPaths);
// The platform's separator as a byte of a UTF-8 path.
inline constexpr char kPlatformSeparator = static_cast<char>(kPlatformPaths.separator);

// `folder` made absolute against `currentFolder` when relative, with "." parts and repeated
// or trailing separators dropped and `separator` between the names. ".." parts stay:
// removing them by text could lead somewhere else when a link stands before them. Links
// are never resolved. With the backslash as separator (Windows) "/" separates too, and a
// path that starts with a drive ("C:\") or a share ("\\server\share") is absolute.
[[nodiscard]] std::string AbsoluteFolder(std::string_view folder, std::string_view currentFolder,
                                         char separator = kPlatformSeparator);
// True when `folder` needs no current folder to be found: it starts with a root.
[[nodiscard]] bool IsAbsoluteFolder(std::string_view folder, char separator = kPlatformSeparator);

}  // namespace solvane
