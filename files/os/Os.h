// The few operating-system calls the core makes, behind one small interface so that another
// platform only needs its own implementation of this file. Paths here are narrow: the bytes
// the file system knows the file by (see NarrowName in engine/Text.h).
//
// None of these functions throws for an expected failure; they report it by result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace solvane::os {

// Seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct UtcTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
};

// Fills `buffer` from the start of the regular file at `path` and returns the number of bytes
// read (0 for an empty file, and for every failure). Anything that is not a regular file,
// even through a link (FIFO, socket, device, folder), is never read: opening is non-blocking,
// so a FIFO named like a mail file can't hang the program. Stops early at the end of the
// file, on a read error, or after `maxReads` reads. Leaves the file's access time alone where
// the system allows it.
[[nodiscard]] std::size_t ReadFileStart(const std::string& path, std::span<char> buffer,
                                        int maxReads);

// What ReadFileStartAndLastWrite finds out about a file.
struct FileStart {
    std::size_t filled = 0;            // bytes read, as ReadFileStart counts them
    std::optional<UtcTime> lastWrite;  // as LastWriteTime gives it, also when reading fails
};

// ReadFileStart and LastWriteTime in one look-up: the check that `path` names a regular file
// before it is opened also yields the file's last-write time.
[[nodiscard]] FileStart ReadFileStartAndLastWrite(const std::string& path,
                                                  std::span<char> buffer, int maxReads);

// The files of one pass, opened one after the other: each stays open until the next one is
// opened (or the cursor goes), so that what was read can be read again and dated on the
// same descriptor, however the names change in between. A pass goes through its list
// folder by folder, so the cursor keeps the folder of the last file open and looks the next
// file of the same folder up from there: the system then walks one name instead of the
// whole path. Results are those of the path functions above; only a folder that is renamed
// or replaced while its files are being read goes on being the one its files are looked up
// in, until a file of another folder comes.
class FileCursor {
  public:
    FileCursor();
    ~FileCursor();
    FileCursor(const FileCursor&) = delete;
    FileCursor& operator=(const FileCursor&) = delete;

    // Closes the file opened before, then reads the start of the file at `path` into
    // `buffer` as ReadFileStartAndLastWrite does. Anything that is not a regular file is
    // never opened; a regular file stays open, also when reading it fails.
    FileStart Open(const std::string& path, std::span<char> buffer, int maxReads);

    // Reads the start of the open file again, from its first byte; 0 when none is open.
    [[nodiscard]] std::size_t ReadAgain(std::span<char> buffer, int maxReads);

    // Sets the open file's last-write time alone, with the conditions of SetLastWriteTime:
    // false, the file unchanged, when none is open, when it is read-only (no write
    // permission bit), when the program may not write it, or when setting fails.
    [[nodiscard]] bool SetLastWrite(UtcTime time);

    // Closes the open file and the folder kept for the next look-up.
    void Close();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Last-write time of the regular file at `path` (links followed), read without opening the
// file; nullopt when there is no such file or it is not a regular file.
[[nodiscard]] std::optional<UtcTime> LastWriteTime(const std::string& path);

// Sets the last-write time of the regular file at `path` alone: content, size, permissions
// and access time stay. False, with the file unchanged, when the path names no regular file,
// when the file is read-only (no write permission bit at all, whoever runs the program), when
// it can't be opened for reading and writing, or when setting fails. Never blocks.
[[nodiscard]] bool SetLastWriteTime(const std::string& path, UtcTime time);

// The offset of local time from UTC, in seconds, in force at the moment of the call
// (daylight saving time included when it is in force now). The zone setting (TZ) is read at
// the first call; a program that changes it later calls tzset() itself.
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
// system delivers them. False when the folder can't be listed; a read error in the middle
// ends the listing as if it were complete.
[[nodiscard]] bool ListFolder(const std::string& path,
                              const std::function<void(const FolderEntry&)>& onEntry);

// As ListFolder, but first hands the identity of the opened folder to `admit`, which may
// refuse the listing (false is then returned and no entry is reported). One look-up of the
// path serves both.
[[nodiscard]] bool ListFolder(const std::string& path,
                              const std::function<bool(const FolderId&)>& admit,
                              const std::function<void(const FolderEntry&)>& onEntry);

// Identity of the folder at `path` (links followed); nullopt when it names no folder.
[[nodiscard]] std::optional<FolderId> IdentifyFolder(const std::string& path);

// True when `path` names an existing folder (links followed).
[[nodiscard]] bool IsFolder(const std::string& path);

// The process's current working directory; empty when it can't be had.
[[nodiscard]] std::string CurrentFolder();

}  // namespace solvane::os
