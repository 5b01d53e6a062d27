// Folders and paths: the separator and whether names ignore case, listing a folder, asking
// what a path names, making folders, the longest path, the current folder
// (os/linux/Folders.cpp, os/windows/Folders.cpp).
//
// Paths are narrow: UTF-8, with every byte of a name that isn't UTF-8 kept as it is (see
// NarrowName in base/Text.h), so a path read from a listing leads back to the same file.
// Nothing here throws for an expected failure; it reports it by result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Paths.h"
#include "os/FileId.h"

namespace solvane::os {

// The character between the names of a path, and at the end of every folder text the
// collection builds: the backslash on Windows, "/" elsewhere. ("/" works as a separator on
// Windows too, so a path typed with it still names its file.) The platform's path rules
// of base/Paths.h, which the windows take as well.
inline constexpr char kPathSeparator = kPlatformSeparator;
// Whether two names that differ only in the case of their letters name the same file.
inline constexpr bool kNamesIgnoreCase = kPlatformPaths.caseBlind;

enum class EntryKind { File, Folder, Other };

struct FolderEntry {
    std::string_view name;  // valid only during the callback
    EntryKind kind;         // links are resolved: a link to a folder is a Folder
};

// Identity of a folder, to scan each one at most once however links lead back to it.
using FolderId = FileId;

// Lists the entries of the folder at `path` ("." and ".." left out) in the order the file
// system delivers them. First hands the identity of the opened folder to `admit`, which may
// refuse the listing. False when the folder can't be listed or `admit` refused it; a read
// error in the middle ends the listing as if it were complete.
[[nodiscard]] bool ListFolder(const std::string& path,
                              const std::function<bool(const FolderId&)>& admit,
                              const std::function<void(const FolderEntry&)>& onEntry);

// True when `path` names an existing folder (links followed).
[[nodiscard]] bool IsFolder(const std::string& path);

// True when `path` names anything that exists (links followed: a dangling link does not).
[[nodiscard]] bool Exists(const std::string& path);

// True when `path` names a regular file (links followed): no folder, FIFO or device.
[[nodiscard]] bool IsRegularFile(const std::string& path);

// The process's current working folder; empty when it can't be had.
[[nodiscard]] std::string CurrentFolder();

// Creates the folder `path` and the folders above it that are missing, each for its owner
// alone where the system has such rights. True when `path` is a folder afterwards.
[[nodiscard]] bool MakeFolders(const std::string& path);

// True when the path of the entry `name` in the folder `folder` (which ends in the
// separator), with a separator behind it for a folder, is longer than the system takes.
[[nodiscard]] bool PathTooLong(std::string_view folder, std::string_view name, bool isFolder);

}  // namespace solvane::os
