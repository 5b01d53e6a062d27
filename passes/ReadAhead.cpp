#include "passes/ReadAhead.h"

#include <algorithm>

#include "engine/Text.h"

namespace solvane {
namespace {

// Files in flight: enough that every reader has one and the pass finds the next one read
// when it is done with the last, few enough that the memory stays small (about 5 KB each).
std::size_t WindowFor(int readers) {
    return 2 * static_cast<std::size_t>(std::max(readers, 1)) + 16;
}

}  // namespace

ReadAhead::ReadAhead(int readers) : slots_(WindowFor(readers)) {
    readers_.reserve(static_cast<std::size_t>(std::max(readers, 1)));
    try {
        for (int i = 0; i < std::max(readers, 1); ++i) {
            readers_.emplace_back([this] { ReaderLoop(); });
        }
    } catch (...) {
        Stop();
        throw;
    }
}

ReadAhead::~ReadAhead() {
    Stop();
}

void ReadAhead::Stop() {
    // Changing every slot's state wakes the readers that wait on one; each then sees
    // stopping_ and ends. A reader in the middle of a file finishes it first.
    stopping_.store(true);
    for (Slot& slot : slots_) {
        slot.state.store(kStopped);
        os::WakeAllWaiting(slot.state);
    }
    for (std::thread& reader : readers_) {
        if (reader.joinable()) reader.join();
    }
    readers_.clear();
}

void ReadAhead::Add(std::u16string_view line, const Take& take) {
    if (queued_ - taken_ == slots_.size()) TakeOldest(take);
    const std::uint64_t seq = queued_++;
    Slot& slot = slots_[seq % slots_.size()];
    slot.mail.path.assign(line);
    NarrowNameInto(slot.mail.narrowPath, line);
    slot.state.store(Queued(seq), std::memory_order_release);
    os::WakeAllWaiting(slot.state);
}

void ReadAhead::Finish(const Take& take) {
    while (taken_ < queued_) TakeOldest(take);
}

void ReadAhead::TakeOldest(const Take& take) {
    const std::uint64_t seq = taken_++;
    Slot& slot = slots_[seq % slots_.size()];
    for (std::uint32_t state = slot.state.load(std::memory_order_acquire); state != Read(seq);
         state = slot.state.load(std::memory_order_acquire)) {
        os::WaitWhileEqual(slot.state, state);
    }
    ReadMail& mail = slot.mail;
    // The slot is the pass's until it is queued again: close the file on every way out.
    struct Release {
        ReadMail& mail;
        ~Release() {
            mail.file = os::File();
            mail.failure = nullptr;
        }
    } release{mail};
    if (mail.failure) std::rethrow_exception(mail.failure);
    take(mail);
}

void ReadAhead::ReaderLoop() {
    os::FileOpener opener;
    for (;;) {
        const std::uint64_t seq = claimed_.fetch_add(1, std::memory_order_relaxed);
        Slot& slot = slots_[seq % slots_.size()];
        for (;;) {
            const std::uint32_t state = slot.state.load(std::memory_order_acquire);
            if (stopping_.load()) return;
            if (state == Queued(seq)) break;
            os::WaitWhileEqual(slot.state, state);
        }
        ReadMail& mail = slot.mail;
        try {
            mail.file = opener.Open(mail.narrowPath);
            mail.excerpt = Textdatei_AnfangsTeil_Einlesen(mail.file, mail.first);
        } catch (...) {
            mail.failure = std::current_exception();
        }
        slot.state.store(Read(seq), std::memory_order_release);
        os::WakeAllWaiting(slot.state);
    }
}

}  // namespace solvane
