// Windows: the process's handles, its memory for large text, its threads' priority.
#include "os/Process.h"

#include <cstdlib>

#include "os/windows/Shared.h"

namespace solvane::os {

void RaiseHandleLimit() {
    // A process may hold millions of handles.
}

std::optional<std::size_t> HandleLimit() {
    return std::nullopt;
}

std::size_t SpareHandles() {
    // Windows gives a process millions of handles; the C library's limit on descriptors
    // plays no part, since the files are opened as handles.
    return std::size_t{1} << 20;
}

void KeepLargeBlocksApart() {
    // The Windows heap serves large blocks from memory of their own already.
}

void ShareHeapsAmongThreads() {
    // The process heap is one for all threads already.
}

void ReturnFreedMemory() {
    // The Windows heap decommits freed memory on its own.
}

void* AllocateLargeMemory(std::size_t& bytes) {
    // Large pages need a privilege that programs of ordinary users lack.
    return std::malloc(bytes);
}

void FreeLargeMemory(void* memory) {
    std::free(memory);
}

void YieldToOtherThreads() {
    // On Windows a thread's priority is its own; the readers a pass starts keep theirs.
    (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace solvane::os
