// The few operating-system calls the programs make, behind one small interface: each
// platform has its own implementation of this file (OsPosix.cpp, OsWin32.cpp) and nothing
// else in the programs talks to the system.
//
// Paths are narrow: UTF-8, with every byte of a name that isn't UTF-8 kept as it is (see
// NarrowName in engine/Text.h), so a path read from a listing leads back to the same file.
// None of these functions throws for an expected failure; they report it by result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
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

// Seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct UtcTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// One mail file as a pass meets it: looked up by name, and when that name gives a regular
// file, opened for reading. What is read, and the time that is set, belong to the file
// that was opened, however the names change in the meantime. Closed when it goes.
class File {
  public:
    File() = default;
    File(File&& other) noexcept
        : handle_(std::exchange(other.handle_, kNone)),
          size_(other.size_),
          readOnly_(other.readOnly_),
          lastWrite_(std::exchange(other.lastWrite_, std::nullopt)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, kNone);
            size_ = other.size_;
            readOnly_ = other.readOnly_;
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

    // Fills `buffer` from the file's first byte on: until it is full, the file ends, a read
    // fails, or after `maxReads` reads. Returns the number of bytes read; 0 when the file
    // is not open.
    [[nodiscard]] std::size_t Read(std::span<char> buffer, int maxReads) const;

    // Sets the last-write time alone: content, size, permissions and the other times stay.
    // False, with the file unchanged, when it is not open, when it is read-only (POSIX: no
    // write permission bit at all, whoever runs the program), when the program may not
    // write it, or when setting fails.
    [[nodiscard]] bool SetLastWrite(UtcTime time) const;

  private:
    friend class FileOpener;
    static constexpr std::intptr_t kNone = -1;
    // Closes the descriptor or handle, if any; each platform's own call.
    void Close() noexcept;

    std::intptr_t handle_ = kNone;  // descriptor or handle of the open file
    std::uint64_t size_ = 0;        // as the open found it
    bool readOnly_ = false;
    std::optional<UtcTime> lastWrite_;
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

    // Looks `path` up (links followed) and opens it for reading when it names a regular
    // file. Anything else (FIFO, socket, device, folder, nothing) is never opened, so it
    // can't hang or otherwise affect the program. A path that is empty or holds a NUL
    // names no file. Leaves the file's access time alone where the system allows it.
    [[nodiscard]] File Open(const std::string& path);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The offset of local time from UTC, in seconds, in force at the moment of the call
// (daylight saving time included when it is in force now).
[[nodiscard]] std::int64_t CurrentUtcOffsetSeconds();

enum class EntryKind { File, Folder, Other };

struct FolderEntry {
    std::string_view name;  // valid only during the callback
    EntryKind kind;         // links are resolved: a link to a folder is a Folder
};

// Identity of a folder, to scan each one at most once however links lead back to it.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// Lists the entries of the folder at `path` ("." and ".." left out) in the order the file
// system delivers them. First hands the identity of the opened folder to `admit`, which may
// refuse the listing. False when the folder can't be listed or `admit` refused it; a read
// error in the middle ends the listing as if it were complete.
[[nodiscard]] bool ListFolder(const std::string& path,
                              const std::function<bool(const FolderId&)>& admit,
                              const std::function<void(const FolderEntry&)>& onEntry);

// True when `path` names an existing folder (links followed).
[[nodiscard]] bool IsFolder(const std::string& path);

// The process's current working folder; empty when it can't be had.
[[nodiscard]] std::string CurrentFolder();

// True when standard error is a terminal (a console), so that a progress line overwritten
// in place is seen by a person rather than written into a log file.
[[nodiscard]] bool StandardErrorIsTerminal();

// Waiting for a change of a 32-bit atomic value, between threads that hand work to each
// other. WaitWhileEqual returns once `value` no longer holds `old` (acquire), now and then
// also without a change, so callers look again; WakeAllWaiting wakes every thread waiting
// on `value`, WakeOneWaiting at most one of them, each at the cost of a system call whether
// any waits or not. Linux takes the futex directly; the Windows build WaitOnAddress, since
// the atomic wait of mingw-w64's C++ library (GCC 12) can miss a wake-up.
void WaitWhileEqual(const std::atomic<std::uint32_t>& value, std::uint32_t old);
void WakeAllWaiting(std::atomic<std::uint32_t>& value);
void WakeOneWaiting(std::atomic<std::uint32_t>& value);

// The program's standard output and standard error for UTF-8 text: the bytes as they are
// to a file or a pipe; on a Windows console as Unicode characters, whatever its code page.
[[nodiscard]] std::ostream& StandardOutput();
[[nodiscard]] std::ostream& StandardError();

// Has the memory allocator give every large block memory of its own, whatever blocks were
// freed before, so that a buffer that grows to many megabytes (the text of a list of 100 000
// paths) is moved by the system as it grows rather than copied. For the window's program,
// at its start. Does nothing where that can't be done.
void KeepLargeBlocksApart();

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
