/*
 * Blocks threads on a 32-bit atomic and wakes them through the Linux futex call, in its private
 * form, so only threads of one process can meet here.
 */
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

#include "os/Futex.h"

namespace solvane::os {
namespace {

void Wake(std::atomic<std::uint32_t>& value, int count) {
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value), FUTEX_WAKE_PRIVATE, count,
                    nullptr, nullptr, 0);
}

}  // namespace

// May return with the value still `old`, after a signal for example, so callers must check again.
void WaitWhileEqual(const std::atomic<std::uint32_t>& value, std::uint32_t old) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    (void)::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&value), FUTEX_WAIT_PRIVATE,
                    old, nullptr, nullptr, 0);
    (void)value.load(std::memory_order_acquire);
}

// The count is only an upper limit, so INT_MAX reaches every waiter.
void WakeAllWaiting(std::atomic<std::uint32_t>& value) {
    Wake(value, INT_MAX);
}

void WakeOneWaiting(std::atomic<std::uint32_t>& value) {
    Wake(value, 1);
}

}  // namespace solvane::os
