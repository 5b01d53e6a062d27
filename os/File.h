// The few operating-system calls the programs make, behind one small interface: each
// platform has its own implementation of this file (OsPosix.cpp, OsWin32.cpp) and nothing
// else in the programs talks to the system.
//
// Paths are narrow: UTF-8, with every byte of a name that isn't UTF-8 kept as it is (see
// NarrowName in engine/Text.h), so a path read from a listing leads back to the same file.
// None of these functions throws for an expected failure; they report it by result.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace solvane::os {

// The character between the names of a path, and at the end of every folder text the
// collection builds: the backslash on Windows, "/" elsewhere. ("/" works as a separator on
// Windows too, so a path typed with it still names its file.)
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
// Whether two names that differ only in the case of their letters name the same file.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

// Seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct UtcTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// Identity of a file or folder: device (volume serial number) and inode (file index).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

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
    File(File&& other) noexcept
        : handle_(std::exchange(other.handle_, kNone)),
          size_(other.size_),
          readOnly_(other.readOnly_),
          outOfHandles_(other.outOfHandles_),
          closedForSetting_(other.closedForSetting_),
          inside_(other.inside_),
          id_(other.id_),
          lastWrite_(std::exchange(other.lastWrite_, std::nullopt)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, kNone);
            size_ = other.size_;
            readOnly_ = other.readOnly_;
            outOfHandles_ = other.outOfHandles_;
            closedForSetting_ = other.closedForSetting_;
            inside_ = other.inside_;
            id_ = other.id_;
            lastWrite_ = std::exchange(other.lastWrite_, std::nullopt);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    // The last-write time the look-up found; nullopt when the name gave no regular file.
    // Known also when the file then could not be opened (no read permission, held open by
    // another program without sharing).
    [[nodiscard]] std::optional<UtcTime> LastWrite() const { return lastWrite_; }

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
    [[nodiscard]] bool IsOpen() const { return handle_ != kNone; }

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
    static constexpr std::intptr_t kNone = -1;
    // Closes the descriptor or handle, if any; each platform's own call.
    void Close() noexcept;

    std::intptr_t handle_ = kNone;  // descriptor or handle of the open file
    std::uint64_t size_ = 0;        // as the open found it
    bool readOnly_ = false;
    bool outOfHandles_ = false;
    bool closedForSetting_ = false;  // it was open, KeepOnlyForSetting closed it
    bool inside_ = false;            // POSIX: opened below a chosen folder (OpenInside)
    FileId id_;                      // of the open file
    std::optional<UtcTime> lastWrite_;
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
    OutputFile(OutputFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    OutputFile& operator=(OutputFile&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Close(); }

    // Opens `path` for writing (a FIFO or device is never opened); false when that fails. A
    // new file's folder entry reaches the disk with SyncFolderEntry.
    [[nodiscard]] bool Open(const std::string& path, Mode mode);
    [[nodiscard]] bool IsOpen() const { return handle_ != kNone; }
    // Writes all of `bytes` at the end; false when the file is not open or a write fails
    // (a full disk).
    [[nodiscard]] bool Write(std::string_view bytes) const;
    // Returns once everything written is on the disk (fsync, FlushFileBuffers); false when
    // the system says it isn't.
    [[nodiscard]] bool Sync() const;
    void Close() noexcept;

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

// Whether a file of the programs' own may take the place of what stands at `path`: nothing,
// a regular file, or a link (which is replaced itself, never followed). Not a folder, FIFO,
// device or socket.
[[nodiscard]] bool MayReplace(const std::string& path);

// Puts the file at `from` in the place of `to` in one step (rename, MoveFileExW): a file
// that stood at `to` loses that name but keeps its content under any other name it has (a
// hard link), and a link at `to` is replaced, never followed. Both lie in one folder. False
// when the system refuses; then both stay as they were.
[[nodiscard]] bool RenameOver(const std::string& from, const std::string& to);

// Puts the folder entry of the file at `path` on the disk, where the system lets it be asked
// for (fsync on its folder): a new file that was synced, and its entry, can't vanish with a
// crash.
void SyncFolderEntry(const std::string& path);

// The whole content of the regular file at `path`; nullopt when it can't be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);

// Removes the file at `path`; false when it is still there or never was.
bool RemoveFile(const std::string& path);

// Creates the folder `path` and the folders above it that are missing, each for its owner
// alone where the system has such rights. True when `path` is a folder afterwards.
[[nodiscard]] bool MakeFolders(const std::string& path);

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

// Puts the file at `from` in the place of `to`, in one step: whatever stood under `to` (a
// file, or a link, which is replaced itself and never followed) is gone, and nobody sees a
// half-written file there. False when that can't be done.
[[nodiscard]] bool MoveIntoPlace(const std::string& from, const std::string& to);

// How often RetryWhileOutOfHandles waits at most before the lack of descriptors stands: some
// three seconds in all, far longer than the readers of a pass hold the files it takes over.
inline constexpr int kMostWaitsForHandles = 32;

// Calls `open` again while its result says the process had no descriptor or handle left
// (`outOfHandles`): files that others hold open get closed meanwhile. Waits a little longer
// each time, from 1 ms up to 100 ms, until `giveUp(tries)` says the failure stands. Gives
// the last result.
template <typename Open, typename OutOfHandles, typename GiveUp>
[[nodiscard]] auto RetryWhileOutOfHandles(Open open, OutOfHandles outOfHandles, GiveUp giveUp) {
    auto result = open();
    std::chrono::milliseconds wait{1};
    for (int tries = 1; outOfHandles(result) && !giveUp(tries); ++tries) {
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds{100});
        result = open();
    }
    return result;
}

// The most files a pass can keep open: those waiting in a journal's batches, the readers'
// and what the program holds besides.
inline constexpr std::size_t kHandlesWanted = 16384;

// Lets the process open up to kHandlesWanted files, as far as the system allows one of its
// processes without special rights: the limit a desktop session starts programs with
// (RLIMIT_NOFILE's soft limit, often 1024) is raised towards its hard limit, and never
// lowered. With the low limit a restore that writes a journal closes most files waiting in
// its batches and opens them again to set them. The process's table of descriptors gets
// room for that many at once, which is cheap only while the process has a single thread.
// For a program, at its start. Does nothing where there is no such limit (Windows handles).
void RaiseHandleLimit();

// The most files the process may have open at once (RLIMIT_NOFILE's soft limit, what
// `ulimit -n` sets); nullopt where there is no such limit worth the name (Windows handles).
[[nodiscard]] std::optional<std::size_t> HandleLimit();

// How many more files the process may open at this moment: its limit (RLIMIT_NOFILE on
// POSIX) less the descriptors open now. Where there is no such limit worth the name
// (Windows handles), a large number.
[[nodiscard]] std::size_t SpareHandles();

// True when the path of the entry `name` in the folder `folder` (which ends in the
// separator), with a separator behind it for a folder, is longer than the system takes.
[[nodiscard]] bool PathTooLong(std::string_view folder, std::string_view name, bool isFolder);

// The offset of local time from UTC, in seconds, in force at the moment of the call
// (daylight saving time included when it is in force now).
[[nodiscard]] std::int64_t CurrentUtcOffsetSeconds();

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

// True when standard error is a terminal (a console), so that a progress line overwritten
// in place is seen by a person rather than written into a log file.
[[nodiscard]] bool StandardErrorIsTerminal();

// The program's standard output and standard error for UTF-8 text: the bytes as they are
// to a file or a pipe; on a Windows console as Unicode characters, whatever its code page.
[[nodiscard]] std::ostream& StandardOutput();
[[nodiscard]] std::ostream& StandardError();

// Has the memory allocator give every large block memory of its own, whatever blocks were
// freed before, so that a buffer that grows to many megabytes (the text of a list of 100 000
// paths) is moved by the system as it grows rather than copied. For the window's program,
// at its start. Does nothing where that can't be done.
void KeepLargeBlocksApart();

// For the pools of threads that mostly wait for the storage (the folder listers, the
// readers, the setters), before they start: from now on the process's threads share one
// heap of the memory allocator per processor rather than hundreds of threads each taking
// one, whose pages stay the process's. Process-wide; calling it again changes nothing. Does
// nothing where the allocator has no such heaps.
void ShareHeapsAmongThreads();

// After such a pool ended: gives the memory its threads freed back to the system, so that
// the next pool's threads start on fresh pages rather than on those left touched. Does
// nothing where that can't be done.
void ReturnFreedMemory();

// Memory for megabytes of text that is written once, front to back: from `bytes` of 2 MiB
// on, in huge pages where the system offers them, so that filling it costs one page fault
// per 2 MiB rather than per 4 KiB. `bytes` is rounded up to what was taken. nullptr when
// there is no memory; freed with FreeLargeMemory.
[[nodiscard]] void* AllocateLargeMemory(std::size_t& bytes);
void FreeLargeMemory(void* memory);

// Lets the calling thread yield the processor to the process's other threads: background
// work that must not hold up the window's thread on a busy machine. On Linux the threads it
// starts from now on inherit that; on Windows they don't. Does nothing where it can't be
// done.
void YieldToOtherThreads();

}  // namespace solvane::os
