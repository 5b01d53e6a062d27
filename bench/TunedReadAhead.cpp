// The tuned read-ahead (atomics and the futex), kept only so that the benchmark can measure
// it against the plain one in passes/ReadAhead.cpp. It defines the same ReadAhead, so
// solvane-bench-tuned, which links this file, uses it in place of the library's; nothing
// else links it. Delete it with os/Futex.h, os/FutexLinux.cpp and its lines in
// bench/CMakeLists.txt once the comparison is made.
//
// Who writes which shared value, and with what ordering:
//   slots[i].mail   the thread that claimed file i, then released by slots[i].state
//   slots[i].state  the reader of file i (Read(i), sequentially consistent); the pass waits
//   published       the pass (sequentially consistent); readers load it (acquire)
//   claimed         whoever claims a file (compare-exchange, relaxed; published's acquire
//                   orders the slot's path before it)
//   awaited         the pass; readers load it after storing a slot's state
//   sleeping        the readers, around their wait; the pass loads it after publishing
//   stopping        the pass
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/HeaderExcerpt.h"
#include "os/Futex.h"
#include "passes/ReadAhead.h"

namespace solvane {
namespace {

std::size_t WindowFor(int readers) {
    return std::max<std::size_t>(512, 16 * static_cast<std::size_t>(std::max(readers, 1)));
}

// True when file `seq` lies below `published`, both counted modulo 2^32: the two never lie
// more than a window apart.
bool IsPublished(std::uint32_t published, std::uint64_t seq) {
    return static_cast<std::int32_t>(published - static_cast<std::uint32_t>(seq)) > 0;
}

constexpr std::chrono::microseconds kSlowRead{50};
constexpr std::uint64_t kStretch = 32;
constexpr std::uint64_t kNoneAwaited = ~std::uint64_t{0};

// A slot's state is Read(seq) once file `seq` has been read into it.
constexpr std::uint32_t Read(std::uint64_t seq) {
    return static_cast<std::uint32_t>(seq * 2 + 2);
}

struct Slot {
    ReadMail mail;
    std::atomic<std::uint32_t> state{0};
};

}  // namespace

struct ReadAhead::State {
    explicit State(std::size_t slotCount) : slots(slotCount), batch(slotCount / 4) {}

    std::vector<Slot> slots;
    std::size_t batch;
    std::uint64_t queued = 0;
    std::uint64_t publishedCount = 0;
    std::uint64_t taken = 0;
    std::atomic<std::uint32_t> published{0};
    std::atomic<std::uint64_t> claimed{0};
    std::atomic<std::uint64_t> awaited{kNoneAwaited};
    std::atomic<int> sleeping{0};
    std::atomic<bool> stopping{false};
    os::FileOpener passOpener;
    std::vector<std::thread> readers;

    void Stop() {
        stopping.store(true);
        published.fetch_add(1);
        os::WakeAllWaiting(published);
        for (std::thread& reader : readers) {
            if (reader.joinable()) reader.join();
        }
        readers.clear();
    }

    void Publish() {
        publishedCount = queued;
        published.store(static_cast<std::uint32_t>(queued));
        if (sleeping.load() > 0) os::WakeOneWaiting(published);
    }

    void TakeOldest(const Take& take) {
        const std::uint64_t seq = taken++;
        if (seq >= publishedCount) Publish();
        Slot& slot = slots[seq % slots.size()];
        while (slot.state.load(std::memory_order_acquire) != Read(seq)) {
            std::uint64_t next = 0;
            if (Claim(published.load(std::memory_order_acquire), next)) {
                ReadClaimed(next, passOpener);
                continue;
            }
            WaitUntilRead(std::min(seq + kStretch, publishedCount - 1));
            WaitUntilRead(seq);
        }
        ReadMail& mail = slot.mail;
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

    void WaitUntilRead(std::uint64_t seq) {
        Slot& slot = slots[seq % slots.size()];
        if (slot.state.load() == Read(seq)) return;
        awaited.store(seq);
        for (std::uint32_t state = slot.state.load(); state != Read(seq);
             state = slot.state.load()) {
            os::WaitWhileEqual(slot.state, state);
        }
        awaited.store(kNoneAwaited);
    }

    bool Claim(std::uint32_t publishedSeen, std::uint64_t& seq) {
        seq = claimed.load(std::memory_order_relaxed);
        while (IsPublished(publishedSeen, seq)) {
            if (claimed.compare_exchange_weak(seq, seq + 1, std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }

    void ReadClaimed(std::uint64_t seq, os::FileOpener& opener) {
        Slot& slot = slots[seq % slots.size()];
        ReadMail& mail = slot.mail;
        const auto start = std::chrono::steady_clock::now();
        try {
            mail.file =
                OpenWhenHandlesAreFree(opener, mail.narrowPath, [this] { return stopping.load(); });
            mail.excerpt = Textdatei_AnfangsTeil_Einlesen(mail.file, mail.first);
        } catch (...) {
            mail.failure = std::current_exception();
        }
        const bool slow = std::chrono::steady_clock::now() - start > kSlowRead;
        slot.state.store(Read(seq));
        if (awaited.load() == seq) os::WakeAllWaiting(slot.state);
        if (slow && sleeping.load() > 0 && IsPublished(published.load(), claimed.load())) {
            os::WakeOneWaiting(published);
        }
    }

    void ReaderLoop() {
        os::FileOpener opener;
        for (;;) {
            const std::uint32_t publishedSeen = published.load(std::memory_order_acquire);
            if (stopping.load()) return;
            std::uint64_t seq = 0;
            if (Claim(publishedSeen, seq)) {
                ReadClaimed(seq, opener);
            } else {
                sleeping.fetch_add(1);
                os::WaitWhileEqual(published, publishedSeen);
                sleeping.fetch_sub(1);
            }
        }
    }
};

ReadAhead::Shape ReadAhead::ShapeFor(int readers, std::size_t mostOpen) {
    const auto mostReaders = static_cast<int>(std::min<std::size_t>(mostOpen / 4, 1024));
    const int count = std::clamp(readers, 1, std::max(mostReaders, 1));
    const std::size_t folders = static_cast<std::size_t>(count) + 1;
    const std::size_t forFiles = mostOpen > folders ? mostOpen - folders : 1;
    return {count, std::clamp<std::size_t>(WindowFor(count), 1, forFiles)};
}

ReadAhead::ReadAhead(int readers, std::size_t mostOpen) {
    const Shape shape = ShapeFor(readers, mostOpen);
    state_ = std::make_unique<State>(shape.slots);
    state_->readers.reserve(static_cast<std::size_t>(shape.readers));
    try {
        for (int i = 0; i < shape.readers; ++i) {
            state_->readers.emplace_back([state = state_.get()] { state->ReaderLoop(); });
        }
    } catch (...) {
        state_->Stop();
        throw;
    }
}

ReadAhead::~ReadAhead() {
    state_->Stop();
}

void ReadAhead::Add(std::u16string_view line, std::string_view narrow, const Take& take) {
    State& s = *state_;
    if (s.queued - s.taken == s.slots.size()) s.TakeOldest(take);
    ReadMail& mail = s.slots[s.queued % s.slots.size()].mail;
    mail.path.assign(line);
    mail.narrowPath.assign(narrow);
    ++s.queued;
    if (s.queued - s.publishedCount >= s.batch) s.Publish();
}

void ReadAhead::Finish(const Take& take) {
    State& s = *state_;
    if (s.publishedCount < s.queued) s.Publish();
    while (s.taken < s.queued) s.TakeOldest(take);
}

}  // namespace solvane
