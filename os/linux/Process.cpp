// Linux: the process's limit of descriptors, its memory for large text, its threads'
// priority.
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "os/Process.h"

namespace solvane::os {

std::optional<std::size_t> HandleLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t SpareHandles() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return static_cast<std::size_t>(INT_MAX);
    }
    // The open descriptors, counted in /proc (the listing's own left out); without /proc,
    // the lowest free descriptor is a guess from below, so a margin is assumed.
    std::size_t open = 64;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        open = 0;
        while (const dirent* entry = ::readdir(fds)) {
            if (entry->d_name[0] != '.') ++open;
        }
        ::closedir(fds);
        if (open > 0) --open;
    }
    const auto most = static_cast<std::size_t>(limit.rlim_cur);
    return most > open ? most - open : 0;
}

namespace {

// Grows the process's table of descriptors to hold `count` of them: a descriptor is
// duplicated to the highest number of them, and closed again. The table never shrinks.
void MakeRoomForDescriptors(rlim_t count) {
    if (count == 0) return;
    const int any = ::open("/", O_PATH | O_CLOEXEC);
    if (any < 0) return;
    const int highest = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(count - 1));
    if (highest >= 0) ::close(highest);
    ::close(any);
}

}  // namespace

void RaiseHandleLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, kHandlesWanted);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) (void)::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The table of descriptors grows by doubling as files are opened. Once the process has
    // threads, each time it does the kernel waits until every other thread has passed
    // through the scheduler: on a restore that keeps thousands of files open, with its
    // readers running, milliseconds for each of some eight doublings, which the pass and
    // its readers wait out. Grown once here, at the program's start, it costs nothing.
    MakeRoomForDescriptors(std::min<rlim_t>(limit.rlim_cur, kHandlesWanted));
}

void KeepLargeBlocksApart() {
#ifdef __GLIBC__
    // A fixed threshold: by default it rises to the size of the largest block freed (up to
    // 32 MiB), and blocks below it grow by being copied. Blocks of a few MiB at most come
    // from the heap, where they are reused rather than mapped and unmapped each time.
    (void)::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void ShareHeapsAmongThreads() {
#ifdef __GLIBC__
    // Threads that wait for the storage rarely allocate at the same moment: as many heaps as
    // processors keep them from waiting for each other, where glibc's default of eight per
    // processor lets 256 readers and listers each touch a heap of their own.
    static const bool shared = [] {
        const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
        return ::mallopt(M_ARENA_MAX, static_cast<int>(std::clamp(processors, 1L, 1024L))) == 1;
    }();
    (void)shared;
#endif
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
    (void)::malloc_trim(0);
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
