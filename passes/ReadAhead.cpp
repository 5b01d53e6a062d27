#include "passes/ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Text.h"

namespace solvane {
namespace {

// Files in flight: enough that the readers always find work while the pass takes the
// files they have read, and a sleeping reader is woken for a batch of files rather than for
// each one. Some 2.5 MB at 5 KB a file.
std::size_t WindowFor(int readers) {
    return std::max<std::size_t>(512, 16 * static_cast<std::size_t>(std::max(readers, 1)));
}

// True when file `seq` lies below `published`, both counted modulo 2^32: the two never lie
// more than a window apart.
bool IsPublished(std::uint32_t published, std::uint64_t seq) {
    return static_cast<std::int32_t>(published - static_cast<std::uint32_t>(seq)) > 0;
}

// Longer than a look-up, an open and a read of a file in the page cache take, even with a
// thread switch in between; shorter than a read from a disk.
constexpr std::chrono::microseconds kSlowRead{50};

}  // namespace

os::File OpenWhenHandlesAreFree(os::FileOpener& opener, const std::string& path,
                                const std::atomic<bool>* stop) {
    os::File file = opener.Open(path);
    std::chrono::milliseconds wait{1};
    while (file.OutOfHandles() && (stop == nullptr || !stop->load())) {
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds{100});
        file = opener.Open(path);
    }
    return file;
}

ReadAhead::Shape ReadAhead::ShapeFor(int readers, std::size_t mostOpen) {
    // Each slot holds one open file, each opener (one per reader, one for the pass) one
    // folder: a quarter of the descriptors at most go to the readers' folders.
    const auto mostReaders = static_cast<int>(std::min<std::size_t>(mostOpen / 4, 1024));
    const int count = std::clamp(readers, 1, std::max(mostReaders, 1));
    const std::size_t folders = static_cast<std::size_t>(count) + 1;
    const std::size_t forFiles = mostOpen > folders ? mostOpen - folders : 1;
    return {count, std::clamp<std::size_t>(WindowFor(count), 1, forFiles)};
}

ReadAhead::ReadAhead(int readers, std::size_t mostOpen) : ReadAhead(ShapeFor(readers, mostOpen)) {}

ReadAhead::ReadAhead(Shape shape) : slots_(shape.slots), batch_(slots_.size() / 4) {
    readers_.reserve(static_cast<std::size_t>(shape.readers));
    try {
        for (int i = 0; i < shape.readers; ++i) {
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
    // Changing published_ wakes the readers that wait for files; each then sees stopping_
    // and ends. A reader in the middle of a file finishes it first.
    stopping_.store(true);
    published_.fetch_add(1);
    os::WakeAllWaiting(published_);
    for (std::thread& reader : readers_) {
        if (reader.joinable()) reader.join();
    }
    readers_.clear();
}

void ReadAhead::Publish() {
    publishedCount_ = queued_;
    // Stored before the sleepers are counted, as a reader counts itself before it sleeps:
    // either the pass sees the reader or the reader sees the files.
    published_.store(static_cast<std::uint32_t>(queued_));
    if (sleeping_.load() > 0) os::WakeOneWaiting(published_);
}

void ReadAhead::Add(std::u16string_view line, const Take& take) {
    if (queued_ - taken_ == slots_.size()) TakeOldest(take);
    ReadMail& mail = slots_[queued_ % slots_.size()].mail;
    mail.path.assign(line);
    NarrowNameInto(mail.narrowPath, line);
    ++queued_;
    if (queued_ - publishedCount_ >= batch_) Publish();
}

void ReadAhead::Finish(const Take& take) {
    if (publishedCount_ < queued_) Publish();
    while (taken_ < queued_) TakeOldest(take);
}

void ReadAhead::TakeOldest(const Take& take) {
    const std::uint64_t seq = taken_++;
    // The pass has caught up with every file handed to the readers: it hands them the rest.
    if (seq >= publishedCount_) Publish();
    Slot& slot = slots_[seq % slots_.size()];
    while (slot.state.load(std::memory_order_acquire) != Read(seq)) {
        // Rather than sleep, the pass reads the next file nobody has taken up yet: often
        // the one it needs.
        std::uint64_t next = 0;
        if (Claim(published_.load(std::memory_order_acquire), next)) {
            ReadClaimed(next, passOpener_);
            continue;
        }
        // Every published file is being read. The pass waits until a stretch of them is
        // read, so that it sleeps and wakes once for the stretch rather than once for each
        // file. Files are taken up in order, so the stretch's last file is seldom read long
        // before its first.
        WaitUntilRead(std::min(seq + kStretch, publishedCount_ - 1));
        WaitUntilRead(seq);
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

void ReadAhead::WaitUntilRead(std::uint64_t seq) {
    Slot& slot = slots_[seq % slots_.size()];
    if (slot.state.load() == Read(seq)) return;
    // The thread that reads file `seq` wakes the pass only when it is told that the pass
    // waits for that file: a wake-up is a system call, and most files are read before the
    // pass gets to them. Either the reader sees `awaited_` or the pass sees the file read.
    awaited_.store(seq);
    for (std::uint32_t state = slot.state.load(); state != Read(seq); state = slot.state.load()) {
        os::WaitWhileEqual(slot.state, state);
    }
    awaited_.store(kNoneAwaited);
}

bool ReadAhead::Claim(std::uint32_t published, std::uint64_t& seq) {
    seq = claimed_.load(std::memory_order_relaxed);
    while (IsPublished(published, seq)) {
        if (claimed_.compare_exchange_weak(seq, seq + 1, std::memory_order_relaxed)) return true;
    }
    return false;
}

void ReadAhead::ReadClaimed(std::uint64_t seq, os::FileOpener& opener) {
    Slot& slot = slots_[seq % slots_.size()];
    ReadMail& mail = slot.mail;
    const auto start = std::chrono::steady_clock::now();
    try {
        mail.file = OpenWhenHandlesAreFree(opener, mail.narrowPath, &stopping_);
        mail.excerpt = Textdatei_AnfangsTeil_Einlesen(mail.file, mail.first);
    } catch (...) {
        mail.failure = std::current_exception();
    }
    const bool slow = std::chrono::steady_clock::now() - start > kSlowRead;
    slot.state.store(Read(seq));
    if (awaited_.load() == seq) os::WakeAllWaiting(slot.state);
    // The storage made this read wait: one more reader pays while files wait to be read.
    if (slow && sleeping_.load() > 0 && IsPublished(published_.load(), claimed_.load())) {
        os::WakeOneWaiting(published_);
    }
}

void ReadAhead::ReaderLoop() {
    os::FileOpener opener;
    for (;;) {
        const std::uint32_t published = published_.load(std::memory_order_acquire);
        if (stopping_.load()) return;
        std::uint64_t seq = 0;
        if (Claim(published, seq)) {
            ReadClaimed(seq, opener);
        } else {
            sleeping_.fetch_add(1);
            os::WaitWhileEqual(published_, published);
            sleeping_.fetch_sub(1);
        }
    }
}

}  // namespace solvane
