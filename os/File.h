// The mail files a pass reads and sets: FileOpener looks each file up and opens it for
// reading, ChosenFolder sets a file's last-write time inside the folder the user chose, and
// SetResult says how that ended (os/linux/File.cpp, os/windows/File.cpp). Every other system
// call the programs make stands beside it in os/, one header by topic, implemented once for
// each platform in os/linux/ and os/windows/; nothing else in the programs talks to the system.
//
// Paths are narrow: UTF-8, with every byte of a name that isn't UTF-8 kept as it is (see
// NarrowName in base/Text.h), so a path read from a listing leads back to the same file.
// Nothing here throws for an expected failure; it reports it by result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "os/FileId.h"
#include "os/Handle.h"
#include "os/Time.h"

namespace solvane::os {

// How setting a file's last-write time ended: Set, or why the file keeps its date.
enum class SetResult : std::uint8_t {
    Set,
    NoPermission,  // the program may not write the file (or, on POSIX, is not its owner)
    ReadOnly,      // the file is read-only or immutable, or lies on a read-only file system
    Outside,       // the file does not lie inside the chosen folder, or a link leads out of it
    TimeNotKept,   // the system took the call but kept the time the file had (ignored it)
    // The system kept a third time (one it can hold: a year out of its range clamped); the
    // time the file had was put back at once. The file's change time moved, nothing else.
    TimeChangedPutBack,
    // The same, but the time the file had could not be put back: the file keeps the third
    // time, which ChosenFolder::SetLastWrite hands back.
    TimeChanged,
    Vanished,      // the name no longer leads to the file that was read
    NoPackedForm,  // the date itself can't be stored (decided by the caller, never by the seam)
    Failed,        // any other failure of the system
};

// One mail file as a pass meets it: looked up by name, and when that name gives a regular
// file, opened for reading. What is read belongs to the file that was opened, however the
// names change in the meantime. Closed when it goes.
class ChosenFolder;

class File {
  public:
    File() = default;

    // The last-write time the look-up found; nullopt when the name gave no regular file.
    // Known also when the file then could not be opened (no read permission, held open by
    // another program without sharing).
    [[nodiscard]] std::optional<UtcTime> LastWrite() const { return lastWrite_.value; }

    // True when the file was found but could not be opened because the process (or the
    // system) had no descriptor or handle left: opening it again once others are closed
    // may succeed.
    [[nodiscard]] bool OutOfHandles() const { return outOfHandles_; }

    // Fills `buffer` from the file's byte `from` on (its first byte by default): until it is
    // full, the file ends, a read fails, or after `maxReads` reads. Returns the number of
    // bytes read; 0 when the file is not open.
    [[nodiscard]] std::size_t Read(std::span<char> buffer, int maxReads,
                                   std::uint64_t from = 0) const;

    // True while the file is open for reading: the look-up gave a regular file, and it could
    // be opened.
    [[nodiscard]] bool IsOpen() const { return handle_.valid(); }

    // For a file that waits to be set (read, decided, its journal entry not yet on the
    // disk): lets go of what reading needed and keeps what ChosenFolder::SetLastWrite needs,
    // for a pass that may keep thousands of files waiting. On POSIX that is the file's
    // identity and the time it was read with, so the descriptor is closed and setting looks
    // the file up anew. On Windows it is the handle itself (it tells where the file lies
    // and, held without sharing, keeps it there), so nothing changes. Read gives 0
    // afterwards. A file that keeps its descriptor instead waits at the cost of it.
    void KeepOnlyForSetting() noexcept;

  private:
    friend class FileOpener;
    friend class ChosenFolder;

    SystemHandle handle_;     // descriptor or handle of the open file
    std::uint64_t size_ = 0;  // as the open found it
    bool readOnly_ = false;
    bool outOfHandles_ = false;
    bool closedForSetting_ = false;              // it was open, KeepOnlyForSetting closed it
    bool inside_ = false;                        // POSIX: opened below a chosen folder (OpenInside)
    FileId id_;                                  // of the open file
    MovesOn<std::optional<UtcTime>> lastWrite_;  // none once the file moved on
};

// Where a path to be opened comes from: what may lie under its name.
enum class PathFrom : std::uint8_t {
    Anywhere,  // typed, or read from a file: anything at all (a FIFO, a device)
    Listing,   // a folder's listing, which took it for a regular file or a link to one
};

// Opens mail files one after the other. A list holds many files of one folder in a row,
// so an opener may keep the last folder at hand and look the next name up there. One
// opener serves one thread.
class FileOpener {
  public:
    FileOpener();
    ~FileOpener();
    FileOpener(const FileOpener&) = delete;
    FileOpener& operator=(const FileOpener&) = delete;

    // Looks `path` up (links followed, also links that lead out of any folder: a file is
    // read wherever it lies) and opens it for reading when it names a regular file.
    // Anything else (FIFO, socket, device, folder, nothing) is never opened, so it can't
    // hang or otherwise affect the program. A path that is empty or holds a NUL names no
    // file. Leaves the file's access time alone where the system allows it (on Linux only
    // for the file's owner and root).
    // POSIX: a path from a listing whose name is no link is opened at once, as the listing
    // looked it up already; what was swapped in since is turned away after the open (a FIFO
    // or device then opened without blocking and closed at once), with the same result.
    [[nodiscard]] File Open(const std::string& path, PathFrom from = PathFrom::Anywhere);

    // As Open, for a file that a pass may set afterwards in `folder`. A path that lies
    // inside it is opened by the look-up below the folder that ChosenFolder::SetLastWrite
    // makes, and the file is then set through the very descriptor it was read by, without
    // a look-up anew: the file that was read, wherever its name leads by then. A path that
    // leads elsewhere is opened as Open does (and never set). On Windows just Open: setting
    // asks the handle where its file lies anyway.
    [[nodiscard]] File OpenInside(const ChosenFolder& folder, const std::string& path,
                                  PathFrom from = PathFrom::Anywhere);

  private:
    // Open and OpenInside: `settingIn` is the folder or nullptr.
    [[nodiscard]] File OpenFor(const std::string& path, const ChosenFolder* settingIn,
                               PathFrom from);

    struct State;
    std::unique_ptr<State> state_;
};

// The folder the user chose, the one place where a pass changes anything. Opened once, at
// the start of a pass; then every date is set on a file looked up inside it, at the moment
// of setting or (FileOpener::OpenInside) when it was opened to be read, so that no link
// laid before or swapped in while the pass runs leads the change to a file elsewhere. Links
// that stay inside the folder still lead to their files. Its state doesn't change after it
// is made, so several threads may use one folder at once.
class ChosenFolder {
  public:
    // `path`: the folder as the lines of the file list begin, with or without the trailing
    // separator; links in it are followed once, now. An empty path chooses no folder, and
    // nothing lies inside it.
    explicit ChosenFolder(const std::string& path);
    ~ChosenFolder();
    ChosenFolder(const ChosenFolder&) = delete;
    ChosenFolder& operator=(const ChosenFolder&) = delete;

    // Sets the last-write time alone of `file`, which FileOpener opened from `path`: only
    // when the file lies inside this folder, and is still the one that was read with the
    // last-write time it was read with, or already `time`. POSIX: a file opened by
    // OpenInside below this folder is set through its descriptor, unless it was removed
    // since; any other is looked up again below the folder, links that stay inside
    // followed, and that must give the same file. Windows: the open handle's final path,
    // junctions and links resolved, must lie inside.
    // Content, size, permissions and the other times stay. The time is read back from the
    // same descriptor or handle afterwards: a file system that kept the time the file had
    // gives TimeNotKept; one that kept a third time (clamped it) had the time the file had
    // put back at once through the same descriptor, and read back again: TimeChangedPutBack,
    // or, where even that failed, TimeChanged with the time the file has in `left`. A
    // read-only file (POSIX: no write permission bit at all, whoever runs the program) is
    // not set.
    [[nodiscard]] SetResult SetLastWrite(const File& file, const std::string& path, UtcTime time,
                                         UtcTime* left = nullptr) const;

  private:
    friend class FileOpener;
    // The checks and the setting on the open `fd` of `file` (POSIX).
    [[nodiscard]] SetResult SetThrough(int fd, const File& file, UtcTime time, UtcTime* left) const;

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace solvane::os
