// solvane-share: a file system that stands in for a network share. It shows the folder
// SOURCE at MOUNTPOINT, passing every request through to it, and answers each request only
// after a set delay, the round trip a file server costs. Requests are served on many threads
// at once, as SMB and NFS serve them, so that a program with many requests in flight gets
// their answers in the time of one. Nothing is cached by the kernel: every look-up, every
// attribute and every read goes to the share.
//
//   solvane-share SOURCE MOUNTPOINT [--delay-ms D] [--foreground]
//
// Returns once the share is mounted and serves it from a process of its own; unmount it
// with "fusermount3 -u MOUNTPOINT" (or umount as root). D defaults to 1 and may be a
// fraction. Links are passed through as links; the kernel follows them.
#define FUSE_USE_VERSION 312

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int gSource = -1;  // the folder that is shown, opened once
std::chrono::microseconds gDelay{1000};

// Every request waits for its round trip first.
void RoundTrip() {
    std::this_thread::sleep_for(gDelay);
}

// The path below the source: "/" is the source itself.
const char* Inside(const char* path) {
    while (*path == '/') ++path;
    return *path == '\0' ? "." : path;
}

int Fail() {
    return -errno;
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    config->use_ino = 1;  // the source's inode numbers: links back to a folder show as such
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // Reads of many threads at once: the kernel sends a file's read in the background, and
    // lets only this many wait at a time.
    connection->max_background = 1024;
    connection->congestion_threshold = 1024;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* file) {
    RoundTrip();
    if (file != nullptr) return ::fstat(static_cast<int>(file->fh), st) == 0 ? 0 : Fail();
    return ::fstatat(gSource, Inside(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Fail();
}

int ReadLink(const char* path, char* buffer, std::size_t size) {
    RoundTrip();
    const ssize_t n = ::readlinkat(gSource, Inside(path), buffer, size - 1);
    if (n < 0) return Fail();
    buffer[n] = '\0';
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    RoundTrip();
    const int fd = ::openat(gSource, Inside(path), file->flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail();
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    RoundTrip();
    const ssize_t n = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int Write(const char*, const char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    RoundTrip();
    const ssize_t n = ::pwrite(static_cast<int>(file->fh), buffer, size, offset);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int Release(const char*, fuse_file_info* file) {
    RoundTrip();
    ::close(static_cast<int>(file->fh));
    return 0;
}

int OpenDir(const char* path, fuse_file_info* file) {
    RoundTrip();
    const int fd = ::openat(gSource, Inside(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail();
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    file->fh = reinterpret_cast<std::uint64_t>(dir);
    return 0;
}

// The whole folder in one answer, in the order the source lists it.
int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file,
            fuse_readdir_flags) {
    RoundTrip();
    DIR* dir = reinterpret_cast<DIR*>(file->fh);
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    return 0;
}

int ReleaseDir(const char*, fuse_file_info* file) {
    RoundTrip();
    ::closedir(reinterpret_cast<DIR*>(file->fh));
    return 0;
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* file) {
    RoundTrip();
    if (file != nullptr) {
        return ::futimens(static_cast<int>(file->fh), times) == 0 ? 0 : Fail();
    }
    return ::utimensat(gSource, Inside(path), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Fail();
}

int Access(const char* path, int mode) {
    RoundTrip();
    return ::faccessat(gSource, Inside(path), mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Fail();
}

int StatFs(const char*, struct statvfs* st) {
    RoundTrip();
    return ::fstatvfs(gSource, st) == 0 ? 0 : Fail();
}

int Usage() {
    std::fprintf(stderr, "usage: solvane-share SOURCE MOUNTPOINT [--delay-ms D] [--foreground]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mountPoint = argv[2];
    bool foreground = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc) {
            const double ms = std::strtod(argv[++i], nullptr);
            if (!(ms >= 0 && ms <= 10000)) return Usage();
            gDelay = std::chrono::microseconds(static_cast<long>(ms * 1000));
        } else if (std::strcmp(argv[i], "--foreground") == 0) {
            foreground = true;
        } else {
            return Usage();
        }
    }
    gSource = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (gSource < 0) {
        std::perror(argv[1]);
        return 1;
    }
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.release = Release;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.releasedir = ReleaseDir;
    operations.utimens = SetTimes;
    operations.access = Access;
    operations.statfs = StatFs;

    // Everyone may look in, as on a share the user mounted; the source's permission bits
    // still decide (default_permissions).
    char name[] = "solvane-share";
    char dashO[] = "-o";
    char options[] = "fsname=solvane-share,default_permissions,allow_other";
    char* fuseArgv[] = {name, dashO, options};
    fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
    fuse* fs = fuse_new(&args, &operations, sizeof operations, nullptr);
    if (fs == nullptr) return 1;
    if (fuse_mount(fs, mountPoint.c_str()) != 0) {
        fuse_destroy(fs);
        return 1;
    }
    if (fuse_daemonize(foreground ? 1 : 0) != 0 || fuse_set_signal_handlers(fuse_get_session(fs))) {
        fuse_unmount(fs);
        fuse_destroy(fs);
        return 1;
    }
    fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 1024);
    fuse_loop_cfg_set_idle_threads(config, 512);
    const int result = fuse_loop_mt(fs, config);
    fuse_loop_cfg_destroy(config);
    fuse_remove_signal_handlers(fuse_get_session(fs));
    fuse_unmount(fs);
    fuse_destroy(fs);
    return result == 0 ? 0 : 1;
}
