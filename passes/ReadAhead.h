// Reading the mail files of a pass ahead of it, on threads of their own.
//
// A pass decides, lists and sets one file after the other, in the order of its list. What
// it waits for is the system: looking each file up, opening it and reading its start. With
// many reads in flight a disk, and even more a network share, delivers several times what
// one read after the other gets. So readers look up, open and read the files of a window
// ahead of the pass, and find the mail date in each file's start while its bytes are fresh
// in their core's cache. The pass takes the files over strictly in list order on its own
// thread: it sees the same files in the same order as without readers, and as the finding
// depends on a file's bytes alone, everything it reports, counts and sets is the same.
//
// Only as many readers work as the storage rewards. Files in the page cache are read in a
// few microseconds, faster than a sleeping thread wakes: one reader, and the pass itself
// reading the next file nobody has taken up instead of waiting, keep both cores busy, and
// the other readers sleep. A read that had to wait for the storage wakes one more reader
// while files wait to be taken up, and starts one when all that were started read, so on a
// cold disk or a share all of them soon read at once; a read that didn't sends one back to
// sleep. A pass on files in the cache starts a single reader, however many it may have.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Paths.h"
#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "os/File.h"
#include "os/Process.h"

namespace solvane {

// One mail file as a reader leaves it for the pass: its line of the file list, the file
// opened by that name (or the look-up's word that there was none), and what the engine
// found in its start.
struct ReadMail {
    std::u16string path;
    os::File file;
    MailDateFinding finding;
    std::string narrowPath;
    std::exception_ptr failure;  // what went wrong in the reader, if anything
};

// Opens the file of `path`, which comes `from` where it says, with `opener`: to be set in
// `settingIn` (see os::FileOpener::OpenInside), or, without a folder, only to be read. While
// the process has no descriptor left, waits a moment and tries again, since the files that
// others hold open get closed, until the file opens, `stopped` (when given) says to stop, or
// after os::kMostWaitsForHandles waits: then the file says OutOfHandles, and the pass stops
// there rather than pass it over.
[[nodiscard]] inline os::File OpenWhenHandlesAreFree(os::FileOpener& opener,
                                                     const os::ChosenFolder* settingIn,
                                                     os::PathFrom from, const std::string& path,
                                                     const std::function<bool()>& stopped = {}) {
    return os::RetryWhileOutOfHandles(
        [&] {
            return settingIn != nullptr ? opener.OpenInside(*settingIn, path, from)
                                        : opener.Open(path, from);
        },
        [](const os::File& file) { return file.OutOfHandles(); },
        [&](int tries) { return tries > os::kMostWaitsForHandles || (stopped && stopped()); });
}

class ReadAhead {
  public:
    using Take = std::function<void(ReadMail&)>;

    // Starts one reader thread, which sleeps until there are files, and more as reads wait
    // for the storage, up to `readers` (at least 1), and keeps at most `mostOpen`
    // descriptors open for reading: the files in flight and the folder each reader keeps at
    // hand. Fewer readers and a smaller window than asked for where `mostOpen` is small. A
    // restore pass's files are opened to be set in `settingIn`, which outlives the
    // read-ahead. The paths come `from` where it says.
    // The dates are found by `rules`, with the second `look` at undated mails.
    ReadAhead(int readers, std::size_t mostOpen, const os::ChosenFolder* settingIn = nullptr,
              os::PathFrom from = os::PathFrom::Anywhere, DateRules rules = DateRules::Classic,
              SecondLook look = SecondLook::None);
    // Stops the readers after the files they are reading and waits for them, also when an
    // exception leaves the pass; files not taken over stay unread or are closed unused.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues the file of `line` for reading. While the window is full, first hands the
    // oldest queued file, once read, to `take`.
    void Add(PathPair line, const Take& take);
    // Hands every file still queued, once read, to `take`, in order.
    void Finish(const Take& take);

  private:
    struct Shape {
        int readers;
        std::size_t slots;
    };
    static Shape ShapeFor(int readers, std::size_t mostOpen);

    // The slots, the readers and what they share, in ReadAhead.cpp.
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace solvane
