// Linux: mail files looked up, read, and set inside the chosen folder.
#include "os/File.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <utility>

#include "os/Process.h"
#include "os/linux/Shared.h"

namespace solvane::os {
namespace {

UtcTime LastWriteOf(const struct stat& st) {
    return UtcTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

UtcTime LastWriteOf(const struct statx& st) {
    return UtcTime{static_cast<std::int64_t>(st.stx_mtime.tv_sec),
                   static_cast<std::int32_t>(st.stx_mtime.tv_nsec)};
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
bool IsReadOnly(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsReadOnly(const struct stat& st) {
    return IsReadOnly(st.st_mode);
}

// The same from statx, whose device numbers make the st_dev of stat.
FileId IdOf(const struct statx& st) {
    return FileId{static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor)),
                  static_cast<std::uint64_t>(st.stx_ino)};
}

// What statx is asked for before a date is set.
constexpr unsigned int kStatxForSetting =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_INO | STATX_MTIME;

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

}  // namespace

void File::KeepOnlyForSetting() noexcept {
    if (!handle_.valid()) return;
    handle_.reset();
    closedForSetting_ = true;
}

std::size_t File::Read(std::span<char> buffer, int maxReads, std::uint64_t from) const {
    if (!handle_.valid()) return 0;
    // A regular file ends at the size the open found, so the read that would only find the
    // end is left out. A size of 0 is no proof of emptiness (some file systems report it
    // for files that have content), so such a file is read until a read finds the end.
    std::size_t filled = 0;
    int reads = 0;
    while (reads < maxReads && filled < buffer.size() && (size_ == 0 || from + filled < size_)) {
        const ssize_t n = ::pread(DescriptorOf(handle_.get()), buffer.data() + filled,
                                  buffer.size() - filled, static_cast<off_t>(from + filled));
        if (n < 0 && errno == EINTR) continue;  // a signal is no read; try again
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
        ++reads;
    }
    return filled;
}

struct FileOpener::State {
    std::string folderPath;  // the folder of the last file, as given, with the trailing "/"
    Descriptor folder;       // that folder opened (O_PATH), or none
    bool opened = false;     // whether its opening was tried

    void CloseFolder() {
        folder.reset();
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
            folder.reset(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        return folder.valid() ? Location{folder.get(), name} : whole;
    }
};

FileOpener::FileOpener() : state_(std::make_unique<State>()) {}

FileOpener::~FileOpener() = default;

File FileOpener::Open(const std::string& path, PathFrom from) {
    return OpenFor(path, nullptr, from);
}
namespace {

// Runs `open` until it gives a descriptor or fails for another reason than a lack of
// descriptors: others are closed meanwhile (the readers of a pass close theirs as the pass
// takes their files). After kMostWaitsForHandles waits the failure stands.
template <typename Open>
int OpenWhenDescriptorsAreFree(Open open) {
    return RetryWhileOutOfHandles(
        open, [](int fd) { return fd < 0 && OutOfDescriptors(errno); },
        [](int tries) { return tries > kMostWaitsForHandles; });
}

// The flags of an open below the chosen folder: as for reading, so that a FIFO swapped in
// can't make it hang. The descriptor is read (OpenInside) and its date set, nothing else.
constexpr int kSettingFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Opens `inside` below `folder` with `flags` without following a link at all and without
// "..": each folder on the way with O_NOFOLLOW, the file too. For kernels without openat2,
// where links inside the folder can't be told from links leading out: every link counts as
// one leading out (ELOOP). -1 with errno set on failure.
int WalkBelow(int folder, std::string_view inside, int flags) {
    int at = folder;
    Descriptor current;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = inside.find('/', start);
        const bool last = slash == std::string_view::npos;
        const std::string name(inside.substr(start, last ? std::string_view::npos : slash - start));
        start = slash + 1;
        if (!last && (name.empty() || name == ".")) continue;
        if (name == "..") {
            errno = EXDEV;
            return -1;
        }
        if (last) {
            if (name.empty() || name == ".") {
                errno = EISDIR;
                return -1;
            }
            return ::openat(at, name.c_str(), flags | O_NOFOLLOW);
        }
        Descriptor next(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) return -1;
        struct stat st {};
        if (::fstat(next.get(), &st) != 0) return -1;
        if (!S_ISDIR(st.st_mode)) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
            return -1;
        }
        current = std::move(next);
        at = current.get();
    }
}

int OpenBeneath(int folder, const char* inside, int flags);

// The path the kernel keeps for an open descriptor: where the file it was opened by lies
// now. Empty when it can't be had (no /proc).
std::string KernelPathOf(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

// Opens `inside` relative to `folder` with every link followed, absolute ones too, and keeps
// the file only when it lies below the folder: a link that leaves the folder and comes back
// into it (an absolute link to a file inside) leads to its file, any other is refused
// (EXDEV). What the links lead to is only looked up (O_PATH) until it proves to be a regular
// file inside, so no device elsewhere is ever opened. Where the kernel keeps no paths
// (no /proc), every such link is refused.
int OpenFollowingLinksBelow(int folder, const char* inside, int flags) {
    const Descriptor found(::openat(folder, inside, O_PATH | O_CLOEXEC));
    if (found.get() < 0) return -1;
    std::string root = KernelPathOf(folder);
    const std::string file = KernelPathOf(found.get());
    if (!root.empty() && root.back() != '/') root += '/';
    if (root.empty() || file.size() <= root.size() || !file.starts_with(root)) {
        errno = EXDEV;
        return -1;
    }
    struct stat st {};
    if (::fstat(found.get(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = ENOENT;
        return -1;
    }
    // Opened again through the descriptor itself: the very file that was checked.
    const std::string again = "/proc/self/fd/" + std::to_string(found.get());
    return ::open(again.c_str(), flags);
}

// Opens `inside` below `folder` with `flags`: every name on the way, links included, is
// resolved within the folder, so that ".." or a link leading out fails (EXDEV, ELOOP)
// rather than leave it. The kernel refuses absolute links even where they lead back
// inside, and a ".." while anything on the system is renamed (EAGAIN, which on a busy
// machine retrying may never get past); those are followed and the file's place checked
// afterwards. -1 with errno set on failure.
int OpenBelow(int folder, const char* inside, int flags) {
    const int fd = OpenBeneath(folder, inside, flags);
    if (fd >= 0 || (errno != EXDEV && errno != ELOOP && errno != EAGAIN)) return fd;
    return OpenFollowingLinksBelow(folder, inside, flags);
}

// Whether a look-up below a folder failed because the path leads out of it.
bool LeadsOut(int error) {
    return error == EXDEV || error == ELOOP;
}

// Opens `inside` with the kernel's own look-up beneath `folder` (openat2), or a walk where
// the kernel has none. -1 with errno set on failure.
int OpenBeneath(int folder, const char* inside, int flags) {
    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<__u64>(static_cast<unsigned int>(flags));
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // EAGAIN: a rename or mount anywhere raced the look-up of a ".."; the kernel asks to
        // retry. A few times: each try costs a share its round trips again.
        for (int tries = 0; tries < 4; ++tries) {
            const long fd = ::syscall(SYS_openat2, folder, inside, &how, sizeof how);
            if (fd >= 0) return static_cast<int>(fd);
            if (errno != EAGAIN) break;
        }
        if (errno != ENOSYS) return -1;
        noOpenat2.store(true, std::memory_order_relaxed);
    }
    return WalkBelow(folder, inside, flags);
}

SetResult ResultOfOpening(int error) {
    if (LeadsOut(error)) return SetResult::Outside;
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return SetResult::Vanished;
        case EACCES:
        case EPERM:
            return SetResult::NoPermission;
        default:
            return SetResult::Failed;
    }
}

// What keeps a program from writing the file, as faccessat says it: EPERM for an immutable
// file, EROFS for a read-only file system.
SetResult ResultOfWriteCheck(int error) {
    switch (error) {
        case EROFS:
        case EPERM:
        case ETXTBSY:
            return SetResult::ReadOnly;
        case EACCES:
            return SetResult::NoPermission;
        default:
            return SetResult::Failed;
    }
}

// Setting a time is allowed to the file's owner alone (and root): EPERM for others.
SetResult ResultOfSetting(int error) {
    switch (error) {
        case EROFS:
            return SetResult::ReadOnly;
        case EPERM:
        case EACCES:
            return SetResult::NoPermission;
        default:
            return SetResult::Failed;
    }
}

// Whether the file system of the open `fd` is one that keeps any whole second from 1970 to
// 2038 exactly once a call to set it succeeds: ext2/3/4, XFS, Btrfs and tmpfs, whose
// finest step is a nanosecond or a second and whose range reaches from 1901 to 2038 at
// least. Others may not: FAT keeps even seconds, network and FUSE file systems may ignore
// the call.
bool KeepsWholeSeconds(int fd) {
    constexpr std::array<long, 4> kKinds = {0xEF53 /* ext2/3/4 */, 0x58465342 /* XFS */,
                                            0x9123683E /* Btrfs */, 0x01021994 /* tmpfs */};
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 &&
           std::find(kKinds.begin(), kKinds.end(), static_cast<long>(fs.f_type)) != kKinds.end();
}

// The last-write time of the open `fd`, read anew; nullopt when it can't be read.
std::optional<UtcTime> LastWriteNow(int fd) {
    struct statx now {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_MTIME, &now) != 0) {
        return std::nullopt;
    }
    return LastWriteOf(now);
}

// After `time` was set on the open `fd`, whose file had `before`: what the file system kept.
// A third time (a year it can't hold, clamped to one it can) changed the file, so `before`
// goes back at once through the same descriptor, and is read back again.
SetResult KeptOrPutBack(int fd, UtcTime before, UtcTime time, UtcTime* left) {
    const std::optional<UtcTime> kept = LastWriteNow(fd);
    if (!kept) return SetResult::Failed;
    if (*kept == time) return SetResult::Set;
    if (*kept == before) return SetResult::TimeNotKept;
    const struct timespec back[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(before.seconds), static_cast<long>(before.nanoseconds)},
    };
    const std::optional<UtcTime> again =
        ::futimens(fd, back) == 0 ? LastWriteNow(fd) : std::optional<UtcTime>(*kept);
    if (again == before) return SetResult::TimeChangedPutBack;
    if (left != nullptr) *left = again.value_or(*kept);
    return SetResult::TimeChanged;
}

// Opens the file `at` names for reading without following a link in its name (ELOOP for
// a link); `beneath` its folder, the chosen one, as OpenBeneath does (a path leading out
// fails). Leaves the access time alone where the kernel allows it.
int OpenNoLink(Location at, bool beneath) {
    const auto open = [&](int flags) {
        return beneath ? OpenBeneath(at.folder, at.name, flags)
                       : ::openat(at.folder, at.name, flags);
    };
    const int flags = kSettingFlags | O_NOFOLLOW;
    const int fd = open(flags | O_NOATIME);
    return fd < 0 && errno == EPERM ? open(flags) : fd;
}

}  // namespace

struct ChosenFolder::State {
    std::string prefix;                       // the folder with its trailing "/"
    Descriptor folder;                        // the folder, opened (O_PATH) when the pass started
    SetResult unusable = SetResult::Outside;  // why nothing can be set without `folder`
    uid_t user = ::geteuid();                 // whose rights the program sets dates with
    // The folder's own file system, when it keeps whole seconds (KeepsWholeSeconds).
    std::optional<std::uint64_t> exactDevice;

    // `path` below the folder, as the lines of the list name the folder: what follows the
    // prefix. nullptr for a path that doesn't begin with it, or is the folder itself.
    [[nodiscard]] const char* Inside(const std::string& path) const {
        if (!folder.valid() || Unusable(path) || !path.starts_with(prefix) ||
            path.size() == prefix.size()) {
            return nullptr;
        }
        return path.c_str() + prefix.size();
    }
};

ChosenFolder::ChosenFolder(const std::string& path) : state_(std::make_unique<State>()) {
    if (Unusable(path)) return;
    state_->prefix = path;
    if (path.back() != '/') state_->prefix += '/';
    state_->folder.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!state_->folder.valid()) {
        state_->unusable = ResultOfOpening(errno);
        return;
    }
    struct stat st {};
    if (KeepsWholeSeconds(state_->folder.get()) && ::fstat(state_->folder.get(), &st) == 0) {
        state_->exactDevice = IdOf(st).device;
    }
}

ChosenFolder::~ChosenFolder() = default;

SetResult ChosenFolder::SetLastWrite(const File& file, const std::string& path, UtcTime time,
                                     UtcTime* left) const {
    if (!file.lastWrite_.value) return SetResult::Vanished;
    if (!file.handle_.valid() && !file.closedForSetting_) return SetResult::NoPermission;
    if (time.nanoseconds < 0 || time.nanoseconds >= 1'000'000'000) return SetResult::Failed;
    if (!state_->folder.valid()) return state_->unusable;
    // The path as the list gives it must begin with the folder; the rest is looked up below
    // the folder's own descriptor, whatever its path leads to by now.
    const char* inside = state_->Inside(path);
    if (inside == nullptr) return SetResult::Outside;
    // A file opened below the folder to be read is set through its own descriptor.
    if (file.inside_ && file.handle_.valid()) {
        return SetThrough(DescriptorOf(file.handle_.get()), file, time, left);
    }
    const Descriptor fd(OpenWhenDescriptorsAreFree(
        [&] { return OpenBelow(state_->folder.get(), inside, kSettingFlags); }));
    if (fd.get() < 0) return ResultOfOpening(errno);
    return SetThrough(fd.get(), file, time, left);
}

SetResult ChosenFolder::SetThrough(int fd, const File& file, UtcTime time, UtcTime* left) const {
    struct statx now {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kStatxForSetting, &now) != 0) {
        return SetResult::Failed;
    }
    // Another file under the name (swapped in since it was read) gets nothing: its date
    // was not read from its own header. Nor does one written since it was read, nor the
    // file read when it was removed since (its last name gone). The file's number alone
    // can't tell: once the file read is closed (KeepOnlyForSetting), a file made after its
    // removal may get the same number; its last-write time differs. A time already the one
    // to set is a second name of a file set a moment ago.
    const UtcTime lastWrite = LastWriteOf(now);
    if (!S_ISREG(now.stx_mode) || now.stx_nlink == 0 || IdOf(now) != file.id_ ||
        (lastWrite != *file.lastWrite_.value && lastWrite != time)) {
        return SetResult::Vanished;
    }
    if (IsReadOnly(now.stx_mode)) return SetResult::ReadOnly;
    // The descriptor is open for reading only. Setting a time is allowed to the file's
    // owner whatever the descriptor, so the write access an open for writing would demand
    // is asked for on its own, on this very file, at this moment. What the answer is for
    // the owner of a file with its write bit, known not to be immutable, the file's state
    // says already (a read-only file system refuses the setting itself).
    const bool immutableKnown = (now.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0;
    const bool plainlyWritable = now.stx_uid == state_->user && (now.stx_mode & S_IWUSR) != 0 &&
                                 immutableKnown && (now.stx_attributes & STATX_ATTR_IMMUTABLE) == 0;
    if (!plainlyWritable && ::faccessat(fd, "", W_OK, AT_EMPTY_PATH | AT_EACCESS) != 0) {
        return ResultOfWriteCheck(errno);
    }
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)},
    };
    if (::futimens(fd, times) != 0) return ResultOfSetting(errno);
    // A file system may take the call and keep another time: one that can't hold the year,
    // or one that ignores the change. Only the time read back counts, unless the file lies
    // on the folder's own file system, known to keep this time (KeepsWholeSeconds).
    if (state_->exactDevice == IdOf(now).device && time.nanoseconds == 0 && time.seconds >= 0 &&
        time.seconds <= INT32_MAX) {
        return SetResult::Set;
    }
    return KeptOrPutBack(fd, lastWrite, time, left);
}

File FileOpener::OpenInside(const ChosenFolder& folder, const std::string& path, PathFrom from) {
    return OpenFor(path, &folder, from);
}

File FileOpener::OpenFor(const std::string& path, const ChosenFolder* settingIn, PathFrom from) {
    File file;
    if (Unusable(path)) return file;
    // A file to set inside the chosen folder is looked up from the folder, and opened below
    // it as setting would look it up; where the path leads out of the folder, it is read
    // wherever it lies all the same.
    const ChosenFolder::State* chosen = settingIn != nullptr ? settingIn->state_.get() : nullptr;
    const char* inside = chosen != nullptr ? chosen->Inside(path) : nullptr;
    const Location at =
        inside != nullptr ? Location{chosen->folder.get(), inside} : state_->Locate(path);
    struct stat st {};
    const auto keep = [&file, &st](int fd, bool below) {
        file.handle_.reset(fd);
        file.inside_ = below;
        file.size_ = static_cast<std::uint64_t>(st.st_size);
        file.readOnly_ = IsReadOnly(st);
        file.id_ = IdOf(st);
    };
    // A name the listing took for a regular file is opened at once: the listing's look-up
    // stands in for the one below. Never through a link (O_NOFOLLOW), and a file that is no
    // longer regular is closed again at once. Whatever fails here takes the way of any other
    // path, which gives it its own result (the date of a file that can't be read, say).
    if (from == PathFrom::Listing) {
        const int fd = OpenNoLink(at, inside != nullptr);
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            file.lastWrite_.value = LastWriteOf(st);
            keep(fd, inside != nullptr);
            return file;
        }
        if (fd >= 0) ::close(fd);
    }
    // The look-up before the open keeps FIFOs and devices from being opened at all (opening
    // some devices has side effects); the fstat after it catches a name swapped in between.
    if (!StatAt(at, st) || !S_ISREG(st.st_mode)) return file;
    file.lastWrite_.value = LastWriteOf(st);
    int fd = -1;
    bool below = false;
    if (inside != nullptr) {
        fd = OpenBelow(chosen->folder.get(), inside, kSettingFlags | O_NOATIME);
        if (fd < 0 && errno == EPERM) fd = OpenBelow(chosen->folder.get(), inside, kSettingFlags);
        below = fd >= 0;
    }
    if (fd < 0 && (inside == nullptr || LeadsOut(errno))) fd = OpenForReading(at);
    if (fd < 0) {
        file.outOfHandles_ = OutOfDescriptors(errno);
        return file;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return file;
    }
    keep(fd, below);
    return file;
}

}  // namespace solvane::os
