// The read-ahead as a bounded pool: one lock, two condition variables, predicate waits.
//
// Who writes which shared value, and under what:
//
//   value                  written by                           guarded by
//   slots[i].mail          the thread that claimed file i;      the lock that publishes it,
//                          the pass before it publishes i       claims it and marks it read
//   slots[i].read          the thread that read file i (set);   the lock; the pass clears
//                          the pass as it takes file i (clear)  it without the lock once it
//                                                                saw it set under the lock
//                                                                (below `seenRead`)
//   published              the pass                             the lock (the pass reads
//                                                                its own value without it)
//   claimed                whoever claims a file                the lock
//   awaited                the pass                             the lock
//   pool.sleeping          the readers                          the lock
//   pool.wanted            whoever marks a file read            the lock
//   stopping               the pass                             the lock
//   pool.started, readers  whoever starts a reader: the         the lock
//                          constructor, a reader or the pass
//                          that counts one more wanted
//   pool.most, rules,      the constructor, before any reader   none: read-only once
//   look                   starts                               the readers run
//   queued, taken, batch,  the pass alone                       none: never shared
//   seenRead
//
// Reading a file (look-up, open, read) happens outside the lock, by the one thread that
// claimed it; handing the file over happens under the lock, so whatever the reader wrote
// into the slot is seen by the pass that finds the slot marked read.
#include "passes/ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/WorkerCount.h"
#include "os/File.h"
#include "os/Process.h"

namespace solvane {
namespace {

// Files in flight: enough that the readers always find work while the pass takes the
// files they have read, and a sleeping reader is woken for a batch of files rather than for
// each one. A file in flight holds its paths and its finding, not its bytes: those stay in
// the buffers of the thread that read it.
std::size_t WindowFor(int readers) {
    return std::max<std::size_t>(512, 8 * static_cast<std::size_t>(std::max(readers, 1)));
}

// Longer than a look-up, an open and a read of a file in the page cache take, even with a
// thread switch in between; shorter than a read from a disk.
constexpr std::chrono::microseconds kSlowRead{50};

// Files the pass lets the readers get ahead before it wakes again, when it has to wait.
constexpr std::uint64_t kStretch = 32;

constexpr std::uint64_t kNoneAwaited = ~std::uint64_t{0};

struct Slot {
    ReadMail mail;
    bool read = false;  // file in `mail` has been read and not yet taken by the pass
};

}  // namespace

struct ReadAhead::State {
    State(std::size_t slotCount, const os::ChosenFolder* folder, os::PathFrom pathsFrom,
          DateRules dateRules, SecondLook secondLook)
        : slots(slotCount),
          batch(std::max<std::size_t>(slotCount / 4, 1)),
          settingIn(folder),
          from(pathsFrom),
          rules(dateRules),
          look(secondLook) {}

    std::mutex lock;
    std::condition_variable filesPublished;  // readers wait here for files to claim
    std::condition_variable fileRead;        // the pass waits here for file `awaited`
    std::vector<Slot> slots;
    std::uint64_t published = 0;  // files handed to the readers
    std::uint64_t claimed = 0;    // files taken up for reading, all of them published
    std::uint64_t awaited = kNoneAwaited;
    WorkerCount pool;  // the readers: how many may run, run, sleep and are wanted
    bool stopping = false;

    // The pass's own.
    std::size_t batch;  // files queued before they are published
    std::uint64_t queued = 0;
    std::uint64_t taken = 0;
    // Files below this were seen read under the lock: the pass takes them without it, as
    // no reader touches a read file again until the pass publishes its slot anew.
    std::uint64_t seenRead = 0;
    const os::ChosenFolder* settingIn;  // read-only for every thread
    const os::PathFrom from;            // where the paths come from; read-only too
    const DateRules rules;              // how the dates are found; read-only too
    const SecondLook look;
    os::FileOpener passOpener;    // for the files the pass reads itself
    MailDateBuffers passBuffers;  // and for their bytes
    std::vector<std::thread> readers;

    Slot& SlotOf(std::uint64_t seq) { return slots[seq % slots.size()]; }
    [[nodiscard]] bool Claimable() const { return claimed < published; }
    // Under the lock: files wait to be taken up, and fewer readers read than are wanted.
    [[nodiscard]] bool MoreReadersWanted() const {
        return Claimable() && pool.Awake() < pool.wanted;
    }

    // Hands every queued file to the readers: for a batch of files at a time, and before
    // the pass waits for a file itself. One sleeping reader wakes for them, unless as many
    // read already as are wanted.
    void Publish() {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> held(lock);
            published = queued;
            wake = pool.sleeping > 0 && MoreReadersWanted();
        }
        if (wake) filesPublished.notify_one();
    }

    // Reads file `seq`, which the calling thread has claimed, into its slot, outside the
    // lock, and finds its mail date; true when the storage made the read wait. Only the
    // look-up, the open and the read are timed, so the date is found in a step of its own
    // rather than by ReadMailDate.
    bool Read(std::uint64_t seq, os::FileOpener& opener, MailDateBuffers& buffers) {
        ReadMail& mail = SlotOf(seq).mail;
        const auto start = std::chrono::steady_clock::now();
        bool slow = false;
        try {
            mail.file = OpenWhenHandlesAreFree(opener, settingIn, from, mail.narrowPath, [this] {
                const std::lock_guard<std::mutex> held(lock);
                return stopping;
            });
            const std::string_view first = ReadMailStart(mail.file, rules, buffers);
            slow = std::chrono::steady_clock::now() - start > kSlowRead;
            FindMailDate(mail.file, first, rules, look, buffers, mail.finding);
        } catch (...) {
            mail.failure = std::current_exception();
        }
        return slow;
    }

    // Under the lock: marks file `seq` read, counts the readers wanted, and wakes whoever
    // needs to hear of it. The pass only when it waits for this very file: most files are
    // read before it gets to them, and a wake-up is a system call. One more reader when
    // this read had to wait for the storage while files wait to be taken up.
    void MarkRead(std::uint64_t seq, bool slow) {
        SlotOf(seq).read = true;
        if (awaited == seq) fileRead.notify_one();
        // Readers are started as they are wanted: a pass on files in the page cache starts
        // one, a share gets as many as its requests in flight reward.
        if (pool.CountJob(slow) && MoreReadersWanted()) StartReader();
        if (slow && pool.sleeping > 0 && MoreReadersWanted()) filesPublished.notify_one();
    }

    // Under the lock: one more reader, unless the pass is stopping. A thread the system
    // won't start leaves the pass with the readers it has.
    void StartReader() {
        if (stopping) return;
        pool.StartOne([this] { readers.emplace_back([this] { ReaderLoop(); }); });
    }

    // Reads files while there are any to take up. A reader more than the storage rewards
    // goes back to sleep: on two cores, a second reader awake for files in the page cache
    // only takes turns with the pass for a core.
    void ReaderLoop() {
        os::FileOpener opener;
        MailDateBuffers buffers;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            ++pool.sleeping;
            filesPublished.wait(held, [this] { return stopping || MoreReadersWanted(); });
            --pool.sleeping;
            while (!stopping && Claimable()) {
                const std::uint64_t seq = claimed++;
                held.unlock();
                const bool slow = Read(seq, opener, buffers);
                held.lock();
                MarkRead(seq, slow);
                if (pool.Awake() > pool.wanted) break;
            }
            if (stopping) return;
        }
    }

    // Waits until file `seq` is read. Rather than sleep, the pass reads the next file
    // nobody has taken up yet: often the one it needs. When every published file is being
    // read, it sleeps until a stretch of them is read, so that it wakes once for the
    // stretch rather than once for each file; files are taken up in order, so the
    // stretch's last file is seldom read long before its first.
    void WaitUntilRead(std::uint64_t seq) {
        if (seq < seenRead) {
            SlotOf(seq).read = false;
            return;
        }
        std::unique_lock<std::mutex> held(lock);
        while (!SlotOf(seq).read) {
            if (Claimable()) {
                const std::uint64_t next = claimed++;
                held.unlock();
                const bool slow = Read(next, passOpener, passBuffers);
                held.lock();
                MarkRead(next, slow);
                continue;
            }
            for (const std::uint64_t file : {std::min(seq + kStretch, published - 1), seq}) {
                awaited = file;
                fileRead.wait(held, [this, file] { return SlotOf(file).read; });
            }
            awaited = kNoneAwaited;
        }
        SlotOf(seq).read = false;
        // The files behind it that are read already: most of them, once the readers are
        // ahead. Taken without the lock.
        for (seenRead = seq + 1; seenRead < claimed && SlotOf(seenRead).read;) ++seenRead;
    }

    void TakeOldest(const Take& take) {
        const std::uint64_t seq = taken++;
        // The pass has caught up with every file handed to the readers: it hands them the
        // rest.
        if (seq >= published) Publish();
        WaitUntilRead(seq);
        ReadMail& mail = SlotOf(seq).mail;
        // The slot is the pass's until it is queued again: close the file on every way out.
        // (On Windows nobody else may open it while it is open.) The finding stays: the next
        // read of the slot sets it anew in the room it has.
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

    // Stops the readers after the files they are reading and waits for them. No reader
    // is started once `stopping` is set.
    void Stop() {
        std::vector<std::thread> started;
        {
            const std::lock_guard<std::mutex> held(lock);
            stopping = true;
            started.swap(readers);
        }
        filesPublished.notify_all();
        for (std::thread& reader : started) {
            if (reader.joinable()) reader.join();
        }
    }
};

ReadAhead::Shape ReadAhead::ShapeFor(int readers, std::size_t mostOpen) {
    // Each slot holds one open file, each opener (one per reader, one for the pass) one
    // folder: a quarter of the descriptors at most go to the readers' folders.
    const auto mostReaders = static_cast<int>(std::min<std::size_t>(mostOpen / 4, 1024));
    const int count = std::clamp(readers, 1, std::max(mostReaders, 1));
    const std::size_t folders = static_cast<std::size_t>(count) + 1;
    const std::size_t forFiles = mostOpen > folders ? mostOpen - folders : 1;
    return {count, std::clamp<std::size_t>(WindowFor(count), 1, forFiles)};
}

ReadAhead::ReadAhead(int readers, std::size_t mostOpen, const os::ChosenFolder* settingIn,
                     os::PathFrom from, DateRules rules, SecondLook look) {
    const Shape shape = ShapeFor(readers, mostOpen);
    os::ShareHeapsAmongThreads();
    state_ = std::make_unique<State>(shape.slots, settingIn, from, rules, look);
    State& s = *state_;
    const std::lock_guard<std::mutex> held(s.lock);
    s.pool.most = shape.readers;
    s.readers.reserve(static_cast<std::size_t>(shape.readers));
    s.StartReader();
}

ReadAhead::~ReadAhead() {
    state_->Stop();
    os::ReturnFreedMemory();
}

void ReadAhead::Add(PathPair line, const Take& take) {
    State& s = *state_;
    if (s.queued - s.taken == s.slots.size()) s.TakeOldest(take);
    ReadMail& mail = s.SlotOf(s.queued).mail;
    mail.path.assign(line.shown);
    mail.narrowPath.assign(line.system);
    ++s.queued;
    if (s.queued - s.published >= s.batch) s.Publish();
}

void ReadAhead::Finish(const Take& take) {
    State& s = *state_;
    if (s.published < s.queued) s.Publish();
    while (s.taken < s.queued) s.TakeOldest(take);
}

}  // namespace solvane
