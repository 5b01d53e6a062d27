// POSIX implementation of the operating-system seam.
#include <dirent.h>
#ifdef __linux__
#include <linux/futex.h>
#endif
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <utility>

#include "os/Os.h"

namespace solvane::os {
namespace {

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

// Opens for reading without blocking: a FIFO or device swapped in between the look-up and
// the open must not hang us. O_NOATIME keeps a check pass from touching every file's access
// time; the kernel only allows it to the file's owner (and root), so others open without it.
int OpenForReading(Location at) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(at.folder, at.name, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::openat(at.folder, at.name, flags);
    return fd;
}

// A file without any write permission bit is read-only for everybody, root included, as
// the read-only attribute is on other systems.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FolderId IdOf(const struct stat& st) {
    return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

}  // namespace

void File::Close() noexcept {
    if (handle_ != kNone) ::close(Descriptor(handle_));
    handle_ = kNone;
}

std::size_t File::Read(std::span<char> buffer, int maxReads) const {
    if (handle_ < 0) return 0;
    // A regular file ends at the size the open found, so the read that would only find the
    // end is left out. A size of 0 is no proof of emptiness (some file systems report it
    // for files that have content), so such a file is read until a read finds the end.
    std::size_t filled = 0;
    int reads = 0;
    while (reads < maxReads && filled < buffer.size() && (size_ == 0 || filled < size_)) {
        const ssize_t n = ::pread(Descriptor(handle_), buffer.data() + filled,
                                  buffer.size() - filled, static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) continue;  // a signal is no read; try again
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
        ++reads;
    }
    return filled;
}

bool File::SetLastWrite(UtcTime time) const {
    if (handle_ < 0 || readOnly_) return false;
    if (time.nanoseconds < 0 || time.nanoseconds >= 1'000'000'000) return false;
    const int fd = Descriptor(handle_);
    // The file is open for reading only. Setting a time is allowed to the file's owner
    // whatever the descriptor, so the write access an open for writing would demand is
    // asked for on its own, on this very file, at this moment.
    if (::faccessat(fd, "", W_OK, AT_EMPTY_PATH | AT_EACCESS) != 0) return false;
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)},
    };
    return ::futimens(fd, times) == 0;
}

struct FileOpener::State {
    std::string folderPath;  // the folder of the last file, as given, with the trailing "/"
    int folder = -1;         // that folder opened (O_PATH), or -1
    bool opened = false;     // whether its opening was tried

    ~State() { CloseFolder(); }

    void CloseFolder() {
        if (folder >= 0) ::close(folder);
        folder = -1;
        opened = false;
    }

    // Where to look `path` up: its last name in the kept folder when the folder can be
    // opened, the whole path otherwise (also for names such as "" that only make sense as
    // part of the path, and for paths the system would refuse as too long). The system
    // then walks one name instead of the whole path. A folder is opened for its second file
    // in a row: readers that share a folder's files among them may each see only one, and
    // for that one walking the whole path costs less than opening and closing the folder.
    Location Locate(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const Location whole{AT_FDCWD, path.c_str()};
        if (slash == std::string::npos || path.size() >= PATH_MAX) return whole;
        const char* name = path.c_str() + slash + 1;
        const std::string_view nameView(name);
        if (nameView.empty() || nameView == "." || nameView == "..") return whole;
        const std::string_view folderView = std::string_view(path).substr(0, slash + 1);
        if (folderView != folderPath) {
            CloseFolder();
            folderPath.assign(folderView);
            return whole;
        }
        if (!opened) {
            opened = true;
            folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        return folder < 0 ? whole : Location{folder, name};
    }
};

FileOpener::FileOpener() : state_(std::make_unique<State>()) {}

FileOpener::~FileOpener() = default;

File FileOpener::Open(const std::string& path) {
    File file;
    if (Unusable(path)) return file;
    const Location at = state_->Locate(path);
    // The look-up before the open keeps FIFOs and devices from being opened at all (opening
    // some devices has side effects); the fstat after it catches a name swapped in between.
    struct stat st {};
    if (!StatAt(at, st) || !S_ISREG(st.st_mode)) return file;
    file.lastWrite_ = LastWriteOf(st);
    const int fd = OpenForReading(at);
    if (fd < 0) return file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return file;
    }
    file.handle_ = fd;
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    file.readOnly_ = IsReadOnly(st);
    return file;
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

bool IsFolder(const std::string& path) {
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

// The futex itself: the atomic's own wait first spins and calls sched_yield a few times,
// which with many waiting threads on few cores costs more than the work it waits for.
void WaitWhileEqual(const std::atomic<std::uint32_t>& value, std::uint32_t old) {
#ifdef __linux__
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    (void)::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&value), FUTEX_WAIT_PRIVATE,
                    old, nullptr, nullptr, 0);
    (void)value.load(std::memory_order_acquire);
#else
    value.wait(old, std::memory_order_acquire);
#endif
}

namespace {

void Wake(std::atomic<std::uint32_t>& value, int count) {
#ifdef __linux__
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value), FUTEX_WAKE_PRIVATE, count,
                    nullptr, nullptr, 0);
#else
    if (count == 1) {
        value.notify_one();
    } else {
        value.notify_all();
    }
#endif
}

}  // namespace

void WakeAllWaiting(std::atomic<std::uint32_t>& value) {
    Wake(value, INT_MAX);
}

void WakeOneWaiting(std::atomic<std::uint32_t>& value) {
    Wake(value, 1);
}

std::ostream& StandardOutput() {
    return std::cout;
}

std::ostream& StandardError() {
    return std::cerr;
}

void KeepLargeBlocksApart() {
#ifdef __GLIBC__
    // A fixed threshold: by default it rises to the size of the largest block freed (up to
    // 32 MiB), and blocks below it grow by being copied. Blocks of a few MiB at most come
    // from the heap, where they are reused rather than mapped and unmapped each time.
    (void)::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void* AllocateLargeMemory(std::size_t& bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (bytes < kHugePage) return std::malloc(bytes);
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, bytes);
    if (memory != nullptr) (void)::madvise(memory, bytes, MADV_HUGEPAGE);  // only a hint
    return memory;
}

void FreeLargeMemory(void* memory) {
    std::free(memory);
}

void YieldToOtherThreads() {
    // On Linux the nice value belongs to the thread, and threads it creates inherit it.
    // Raising it needs no privilege; a failure leaves the thread as it was.
    constexpr int kBackground = 10;
#ifdef __linux__
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < kBackground) (void)::setpriority(PRIO_PROCESS, thread, kBackground);
#endif
}

}  // namespace solvane::os
