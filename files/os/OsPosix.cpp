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

// Looks the path up (links followed) without opening it.
bool StatPath(const std::string& path, struct stat& st) {
    return !Unusable(path) && ::stat(path.c_str(), &st) == 0;
}

UtcTime LastWriteOf(const struct stat& st) {
    return UtcTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

// Opens without blocking: a FIFO or device swapped in between the check and the open must
// not hang us. O_NOATIME keeps a check pass from touching every file's access time; the
// kernel only allows it to the file's owner (and root), so others open without it.
int OpenNonBlocking(const std::string& path, int access) {
    const int flags = access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    return fd;
}

bool IsRegular(const Descriptor& fd, struct stat& st) {
    return ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file without any write permission bit is read-only for everybody, root included, as
// the read-only attribute is on other systems.
bool IsWritableRegular(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

}  // namespace

FileStart ReadFileStartAndLastWrite(const std::string& path, std::span<char> buffer, int maxReads) {
    FileStart result;
    struct stat st {};
    // The stat before the open keeps FIFOs and devices from being opened at all (opening some
    // devices has side effects); the fstat after it catches a name swapped in between.
    if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return result;
    result.lastWrite = LastWriteOf(st);
    const Descriptor fd(OpenNonBlocking(path, O_RDONLY));
    if (!fd.valid() || !IsRegular(fd, st)) return result;
    // A regular file ends at the size fstat gave, so the read that would only find the end
    // is left out. A size of 0 is no proof of emptiness (some file systems report it for
    // files that have content), so such a file is read until a read finds the end.
    const auto size = static_cast<std::size_t>(st.st_size);
    std::size_t& filled = result.filled;
    int reads = 0;
    while (reads < maxReads && filled < buffer.size() && (size == 0 || filled < size)) {
        const ssize_t n = ::read(fd.get(), buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;  // a signal is no read; try again
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
        ++reads;
    }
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
    if (time.nanoseconds < 0 || time.nanoseconds >= 1'000'000'000) return false;
    struct stat st {};
    // Checked before the open, so a read-only file is never opened for writing at all, and
    // again on the open descriptor, in case the name was swapped for something else between.
    if (!StatPath(path, st) || !IsWritableRegular(st)) return false;
    const Descriptor fd(OpenNonBlocking(path, O_RDWR));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !IsWritableRegular(st)) return false;
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)},
    };
    return ::futimens(fd.get(), times) == 0;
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
    if (Unusable(path)) return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir) return false;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        EntryKind kind = EntryKind::Other;
        if (entry->d_type == DT_REG) {
            kind = EntryKind::File;
        } else if (entry->d_type == DT_DIR) {
            kind = EntryKind::Folder;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, entry->d_name, &st, 0) == 0) kind = KindOf(st.st_mode);
        }
        onEntry(FolderEntry{name, kind});
    }
    return true;
}

std::optional<FolderId> IdentifyFolder(const std::string& path) {
    struct stat st {};
    if (!StatPath(path, st) || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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
