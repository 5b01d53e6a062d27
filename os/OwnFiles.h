// The folders the programs keep their journals and settings in, made and checked as the
// user's alone, and the journals themselves: files of the user's own, read, cut back and
// removed without following a link at their name (os/linux/OwnFiles.cpp,
// os/windows/OwnFiles.cpp).
//
// Paths are narrow: UTF-8, with every byte of a name that isn't UTF-8 kept as it is (see
// NarrowName in base/Text.h), so a path read from a listing leads back to the same file.
// Nothing here throws for an expected failure; it reports it by result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::os {

// The folder in which the programs keep the journals of their restore passes, ending in the
// separator: $XDG_STATE_HOME/solvane/journals/ (an absolute XDG_STATE_HOME only; else
// $HOME/.local/state/solvane/journals/) on POSIX systems, "%LOCALAPPDATA%\Solvane\Journals\"
// on Windows. Read from the environment at every call; empty when it names no such folder
// (no HOME, no LOCALAPPDATA). The folder need not exist.
[[nodiscard]] std::string JournalFolder();
// The folder JournalFolder() lies below, whose own folders it checks (see MakeOwnFolder):
// $XDG_STATE_HOME or $HOME on POSIX systems, %LOCALAPPDATA% on Windows, ending in the
// separator; empty when JournalFolder() is.
[[nodiscard]] std::string JournalRoot();

struct OwnFolder {
    bool made = false;    // `folder` is a folder now
    std::string refused;  // the first folder on the way that is not the user's alone
};
// Makes `folder` and the folders on the way to it that are missing, from `root` down (a
// folder above `folder`, or `folder` itself), each for its owner alone, and checks each, as
// a careful SSH client checks ~/.ssh. POSIX: every folder from `root` down to `folder` must
// belong to the user who runs the program (or to root), and neither its group nor others
// may write to it; a symbolic link on the way counts only when the link belongs to them
// too, and then its target is checked. Windows: no folder below `root` may be a reparse
// point (a junction or a link); the rights they inherit stay as they are. `refused` names
// the first folder that fails, without its separator at the end.
[[nodiscard]] OwnFolder MakeOwnFolder(const std::string& root, const std::string& folder);

// A file of the user's own (a journal): a regular file, opened without following a link
// at its name, that belongs to the user who runs the program (POSIX; on Windows it is no
// reparse point). ReadOwnFile gives its content (its first `most` bytes at most), nullopt
// when it is not such a file or can't be read.
[[nodiscard]] std::optional<std::string> ReadOwnFile(const std::string& path,
                                                     std::size_t most = SIZE_MAX);
// Cuts such a file back to its first `keep` bytes, writes `bytes` behind them, and puts it
// on the disk; false when it is not such a file, is shorter than `keep`, or a write fails.
[[nodiscard]] bool RewriteOwnFileTail(const std::string& path, std::size_t keep,
                                      std::string_view bytes);
// Removes such a file; a link under its name or a file of another user stays.
bool RemoveOwnFile(const std::string& path);

// The folder in which the windows keep their settings, ending in the separator:
// $XDG_CONFIG_HOME/solvane/ (an absolute XDG_CONFIG_HOME only; else $HOME/.config/solvane/)
// on POSIX systems, "%APPDATA%\Solvane\" on Windows. Read from the environment at every
// call; empty when it names no such folder. The folder need not exist.
[[nodiscard]] std::string SettingsFolder();

}  // namespace solvane::os
