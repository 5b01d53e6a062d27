// Reading the mail files of a pass ahead of it, on threads of their own.
//
// A pass decides, lists and sets one file after the other, in the order of its list. What
// it waits for is the system: looking each file up, opening it and reading its start. With
// many reads in flight a disk, and even more a network share, delivers several times what
// one read after the other gets. So readers look up, open and read the files of a window
// ahead of the pass, while the pass takes them over strictly in list order on its own
// thread: it sees the same files in the same order as without readers, and everything it
// reports, counts and sets is the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/HeaderExcerpt.h"
#include "os/Os.h"

namespace solvane {

// One mail file as a reader leaves it for the pass: its line of the file list, the file
// opened by that name (or the look-up's word that there was none), and its excerpt.
struct ReadMail {
    std::u16string path;
    os::File file;
    std::string_view excerpt;  // in `first`
    ExcerptBuffer first;
    std::string narrowPath;
    std::exception_ptr failure;  // what went wrong in the reader, if anything
};

class ReadAhead {
  public:
    using Take = std::function<void(ReadMail&)>;

    // Starts `readers` (at least 1) reader threads.
    explicit ReadAhead(int readers);
    // Stops the readers after the files they are reading and waits for them, also when an
    // exception leaves the pass; files not taken over stay unread or are closed unused.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues the file of `line` for reading. While the window is full, first hands the
    // oldest queued file, once read, to `take`.
    void Add(std::u16string_view line, const Take& take);
    // Hands every file still queued, once read, to `take`, in order.
    void Finish(const Take& take);

  private:
    enum State : std::uint32_t { kFree, kQueued, kRead };
    struct Slot {
        ReadMail mail;
        std::atomic<std::uint32_t> state{kFree};
    };

    void TakeOldest(const Take& take);
    void ReaderLoop();
    void Stop();

    std::vector<Slot> slots_;
    std::uint64_t queued_ = 0;                 // files queued by the pass
    std::uint64_t taken_ = 0;                  // files taken over by the pass
    std::atomic<std::uint64_t> published_{0};  // files the readers may read: [0, published_)
    std::atomic<std::uint64_t> claimed_{0};    // the next file a reader takes up
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> readers_;
};

}  // namespace solvane
