// POSIX implementation of the operating-system seam.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>

#include "files/os/Os.h"

namespace solvane::os {
namespace {

// Closes a descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

// The system takes a path up to its first NUL, so "a.eml\0junk" would name a.eml: such a
// path (a typed line, say) names no file at all. Nor does the empty one.
bool Unusable(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

// Where a file is looked up: a name in an open folder, or a whole path (folder AT_FDCWD).
struct Location {
    int folder = AT_FDCWD;
    const char* name = "";
};

// Looks the file up (links followed) without opening it.
bool StatAt(Location at, struct stat& st) {
    return ::fstatat(at.folder, at.name, &st, 0) == 0;
}

bool StatPath(const std::string& path, struct stat& st) {
    return !Unusable(path) && StatAt(Location{AT_FDCWD, path.c_str()}, st);
}

UtcTime LastWriteOf(const struct stat& st) {
    return UtcTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

// Opens without blocking: a FIFO or device swapped in between the check and the open must
// not hang us. O_NOATIME keeps a check pass from touching every file's access time; the
// kernel only allows it to the file's owner (and root), so others open without it.
int OpenNonBlocking(Location at, int access) {
    const int flags = access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(at.folder, at.name, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::openat(at.folder, at.name, flags);
    return fd;
}

bool IsRegular(int fd, struct stat& st) {
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// A file without any write permission bit is read-only for everybody, root included, as
// the read-only attribute is on other systems.
bool IsWritableRegular(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

FolderId IdOf(const struct stat& st) {
    return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

// Reads from the first byte of the open regular file `fd`, whose fstat gave `st`, into
// `buffer`: until it is full, the file ends, a read fails, or after `maxReads` reads.
std::size_t ReadStart(int fd, const struct stat& st, std::span<char> buffer, int maxReads) {
    // A regular file ends at the size fstat gave, so the read that would only find the end
    // is left out. A size of 0 is no proof of emptiness (some file systems report it for
    // files that have content), so such a file is read until a read finds the end.
    const auto size = static_cast<std::size_t>(st.st_size);
    std::size_t filled = 0;
    int reads = 0;
    while (reads < maxReads && filled < buffer.size() && (size == 0 || filled < size)) {
        const ssize_t n = ::pread(fd, buffer.data() + filled, buffer.size() - filled,
                                  static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) continue;  // a signal is no read; try again
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
        ++reads;
    }
    return filled;
}

// Opens the regular file at `at` for reading and reads its start into `buffer`, filling in
// `result`. Returns the open descriptor (the caller closes it), or -1 when `at` names no
// regular file or it can't be opened; `st` then holds the file's fstat.
int OpenForReading(Location at, std::span<char> buffer, int maxReads, FileStart& result,
                   struct stat& st) {
    // The stat before the open keeps FIFOs and devices from being opened at all (opening some
    // devices has side effects); the fstat after it catches a name swapped in between.
    if (!StatAt(at, st) || !S_ISREG(st.st_mode)) return -1;
    result.lastWrite = LastWriteOf(st);
    const int fd = OpenNonBlocking(at, O_RDONLY);
    if (fd < 0) return -1;
    if (!IsRegular(fd, st)) {
        ::close(fd);
        return -1;
    }
    result.filled = ReadStart(fd, st, buffer, maxReads);
    return fd;
}

int OpenForReading(Location at, std::span<char> buffer, int maxReads, FileStart& result) {
    struct stat st {};
    return OpenForReading(at, buffer, maxReads, result, st);
}

bool Settable(UtcTime time) {
    return time.nanoseconds >= 0 && time.nanoseconds < 1'000'000'000;
}

// Sets the last-write time alone on `fd`, open for writing or not; `st` is its fstat.
bool SetLastWriteOn(int fd, const struct stat& st, UtcTime time) {
    if (!Settable(time) || !IsWritableRegular(st)) return false;
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)},
    };
    return ::futimens(fd, times) == 0;
}

}  // namespace

FileStart ReadFileStartAndLastWrite(const std::string& path, std::span<char> buffer, int maxReads) {
    FileStart result;
    if (Unusable(path)) return result;
    const Descriptor fd(OpenForReading(Location{AT_FDCWD, path.c_str()}, buffer, maxReads, result));
    return result;
}

std::size_t ReadFileStart(const std::string& path, std::span<char> buffer, int maxReads) {
    return ReadFileStartAndLastWrite(path, buffer, maxReads).filled;
}

std::optional<UtcTime> LastWriteTime(const std::string& path) {
    struct stat st {};
    if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
    return LastWriteOf(st);
}

bool SetLastWriteTime(const std::string& path, UtcTime time) {
    struct stat st {};
    // Checked before the open, so a read-only file is never opened for writing at all, and
    // again on the open descriptor, in case the name was swapped for something else between.
    if (!Settable(time) || !StatPath(path, st) || !IsWritableRegular(st)) return false;
    const Descriptor fd(OpenNonBlocking(Location{AT_FDCWD, path.c_str()}, O_RDWR));
    return fd.valid() && ::fstat(fd.get(), &st) == 0 && SetLastWriteOn(fd.get(), st, time);
}

struct FileCursor::State {
    int file = -1;
    struct stat fileStat {};
    int folder = -1;          // open (O_PATH) folder of the last file, or -1
    std::string folderPath;   // its path as given, with the trailing "/"

    void CloseFile() {
        if (file >= 0) ::close(file);
        file = -1;
    }
    void CloseFolder() {
        if (folder >= 0) ::close(folder);
        folder = -1;
        folderPath.clear();
    }

    // Where to look `path` up: its last name in the kept folder when the folder can be
    // opened, the whole path otherwise (also for names such as "" that only make sense as
    // part of the path, and for paths the system would refuse as too long).
    Location Locate(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const Location whole{AT_FDCWD, path.c_str()};
        if (slash == std::string::npos || path.size() >= PATH_MAX) return whole;
        const char* name = path.c_str() + slash + 1;
        const std::string_view nameView(name);
        if (nameView.empty() || nameView == "." || nameView == "..") return whole;
        const std::string_view folderView = std::string_view(path).substr(0, slash + 1);
        if (folder < 0 || folderView != folderPath) {
            CloseFolder();
            const std::string folderText(folderView);
            folder = ::open(folderText.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0) return whole;
            folderPath = folderText;
        }
        return Location{folder, name};
    }
};

FileCursor::FileCursor() : state_(std::make_unique<State>()) {}

FileCursor::~FileCursor() {
    Close();
}

FileStart FileCursor::Open(const std::string& path, std::span<char> buffer, int maxReads) {
    state_->CloseFile();
    FileStart result;
    if (Unusable(path)) return result;
    state_->file =
        OpenForReading(state_->Locate(path), buffer, maxReads, result, state_->fileStat);
    return result;
}

std::size_t FileCursor::ReadAgain(std::span<char> buffer, int maxReads) {
    if (state_->file < 0) return 0;
    return ReadStart(state_->file, state_->fileStat, buffer, maxReads);
}

bool FileCursor::SetLastWrite(UtcTime time) {
    const int fd = state_->file;
    // The file is open for reading only. Setting a time is allowed to the file's owner
    // whatever the descriptor, so the write access an open for writing would demand is
    // asked for on its own, on this very file, at this moment. The read-only check uses
    // the fstat of the open.
    if (fd < 0) return false;
    if (::faccessat(fd, "", W_OK, AT_EMPTY_PATH | AT_EACCESS) != 0) return false;
    return SetLastWriteOn(fd, state_->fileStat, time);
}

void FileCursor::Close() {
    state_->CloseFile();
    state_->CloseFolder();
}

std::int64_t CurrentUtcOffsetSeconds() {
    // The zone is loaded once per process: with TZ unset every tzset() looks at
    // /etc/localtime again, a system call per file date. localtime_r still gives the offset
    // in force at this moment, daylight saving time included. Whoever changes TZ while the
    // program runs (the tests do) calls tzset() after it.
    static const bool zoneLoaded = (::tzset(), true);
    (void)zoneLoaded;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

bool ListFolder(const std::string& path, const std::function<void(const FolderEntry&)>& onEntry) {
    return ListFolder(path, [](const FolderId&) { return true; }, onEntry);
}

bool ListFolder(const std::string& path, const std::function<bool(const FolderId&)>& admit,
                const std::function<void(const FolderEntry&)>& onEntry) {
    if (Unusable(path)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !admit(IdOf(st))) {
        ::close(fd);
        return false;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        EntryKind kind = EntryKind::Other;
        if (entry->d_type == DT_REG) {
            kind = EntryKind::File;
        } else if (entry->d_type == DT_DIR) {
            kind = EntryKind::Folder;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            if (::fstatat(fd, entry->d_name, &st, 0) == 0) kind = KindOf(st.st_mode);
        }
        onEntry(FolderEntry{name, kind});
    }
    return true;
}

std::optional<FolderId> IdentifyFolder(const std::string& path) {
    struct stat st {};
    if (!StatPath(path, st) || !S_ISDIR(st.st_mode)) return std::nullopt;
    return IdOf(st);
}

bool IsFolder(const std::string& path) {
    return IdentifyFolder(path).has_value();
}

std::string CurrentFolder() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

}  // namespace solvane::os
