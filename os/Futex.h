// Waiting for a change of a 32-bit atomic value through the kernel's futex directly, for the
// benchmark's tuned read-ahead alone: the atomic's own wait first spins and calls
// sched_yield a few times, which with many waiting threads on few cores costs more than the
// work it waits for. Linux only.
//
// WaitWhileEqual returns once `value` no longer holds `old` (acquire), now and then also
// without a change, so callers look again; WakeAllWaiting wakes every thread waiting on
// `value`, WakeOneWaiting at most one of them, each at the cost of a system call whether any
// waits or not.
#pragma once

#include <atomic>
#include <cstdint>

namespace solvane::os {

void WaitWhileEqual(const std::atomic<std::uint32_t>& value, std::uint32_t old);
void WakeAllWaiting(std::atomic<std::uint32_t>& value);
void WakeOneWaiting(std::atomic<std::uint32_t>& value);

}  // namespace solvane::os
