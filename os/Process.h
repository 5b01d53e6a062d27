// What the process may hold and how it runs: how many files it may have open, and waiting
// while it has none left; memory for large text; its threads' priority
// (os/linux/Process.cpp, os/windows/Process.cpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>

namespace solvane::os {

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
