// Files of the programs' own (a journal, a report, the settings): OutputFile writes one,
// and the calls beside it put a new file in the place of an old one without following a
// link there, and read or remove a file whole (os/linux/OutputFile.cpp,
// os/windows/OutputFile.cpp).
//
// Paths are narrow: UTF-8, with every byte of a name that isn't UTF-8 kept as it is (see
// NarrowName in base/Text.h), so a path read from a listing leads back to the same file.
// Nothing here throws for an expected failure; it reports it by result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/Handle.h"

namespace solvane::os {

// A file of the programs' own (a restore journal, a report): written front to back in
// whole pieces, and put on the disk on demand. Closed when it goes.
class OutputFile {
  public:
    enum class Mode {
        New,      // create, for its owner alone; fails when something exists under the name
        Replace,  // create, or empty what exists under the name
        Append,   // add to an existing file; fails when there is none
    };
    OutputFile() = default;

    // Opens `path` for writing (a FIFO or device is never opened); false when that fails. A
    // new file's folder entry reaches the disk with SyncFolderEntry.
    [[nodiscard]] bool Open(const std::string& path, Mode mode);
    [[nodiscard]] bool IsOpen() const { return handle_.valid(); }
    // Writes all of `bytes` at the end; false when the file is not open or a write fails
    // (a full disk).
    [[nodiscard]] bool Write(std::string_view bytes) const;
    // Returns once everything written is on the disk (fsync, FlushFileBuffers); false when
    // the system says it isn't.
    [[nodiscard]] bool Sync() const;
    void Close() noexcept { handle_.reset(); }

  private:
    SystemHandle handle_;
};

// Whether a file of the programs' own may take the place of what stands at `path`: nothing,
// a regular file, or a link (which is replaced itself, never followed). Not a folder, FIFO,
// device or socket.
[[nodiscard]] bool MayReplace(const std::string& path);

// Puts the file at `from` in the place of `to` in one step (rename, MoveFileExW), so that
// nobody sees a half-written file there: a file that stood at `to` loses that name but keeps
// its content under any other name it has (a hard link), and a link at `to` is replaced,
// never followed. Both lie in one folder. False when the system refuses; then both stay as
// they were.
[[nodiscard]] bool RenameOver(const std::string& from, const std::string& to);

// Puts the folder entry of the file at `path` on the disk, where the system lets it be asked
// for (fsync on its folder): a new file that was synced, and its entry, can't vanish with a
// crash.
void SyncFolderEntry(const std::string& path);

// The whole content of the regular file at `path`; nullopt when it can't be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);

// Removes the file at `path`; false when it is still there or never was.
bool RemoveFile(const std::string& path);

}  // namespace solvane::os
