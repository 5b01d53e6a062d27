// Setting the dates of a batch of files on threads of their own.
//
// A restore pass sets a file's date only once the file is in the journal on the disk; then
// setting it is a few requests to the storage (the look-up below the chosen folder, the
// setting, reading the time back), which on a network share each wait for a round trip. So
// once a batch's entries are on the disk, setters set its files while the pass goes on, and
// the pass takes each result over in list order: it reports, lists and counts exactly what
// it would with every file set in turn, since whether a file can be set depends on that
// file alone. The setters take the files up in list order, so those whose setting has begun
// are always the first ones of the batch, and at most twice as many as setters run (16 at
// least) beyond the last file the pass took over: a stop sets and reports those, and no
// other.
//
// As the readers do, the setters start one thread and more only while settings wait for the
// storage; the pass itself sets the next file nobody has taken up rather than wait.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "os/File.h"
#include "os/Time.h"

namespace solvane {

class Setters {
  public:
    // One file to set: `file`, opened from `path`, gets the last-write time `time` in the
    // chosen folder (see os::ChosenFolder::SetLastWrite). The file and the path outlive the
    // setting.
    struct Job {
        const os::File* file;
        std::string_view path;
        os::UtcTime time;
    };

    // Sets files in `folder`, which outlives the setters, with up to `most` threads besides
    // the caller's (none: the caller sets every file itself).
    Setters(const os::ChosenFolder& folder, int most);
    // Lets no further file be begun, waits for those being set and stops the threads, also
    // when an exception leaves the pass.
    ~Setters();
    Setters(const Setters&) = delete;
    Setters& operator=(const Setters&) = delete;

    // Hands over the files of a batch, in list order. The files of the batch before must all
    // have been taken (Result) or the setting ended (EndBatch).
    void Begin(std::vector<Job> jobs);
    // How setting file `i` of the batch ended: once a setter has set it, or set by the
    // calling thread, which also sets the files before it that nobody has taken up.
    [[nodiscard]] os::SetResult Result(std::size_t i);
    // After Result(i) gave os::SetResult::TimeChanged: the time file `i` was left with.
    [[nodiscard]] os::UtcTime LeftWith(std::size_t i) const;
    // True when file `i` of the batch is set and Result would not wait.
    [[nodiscard]] bool Ready(std::size_t i);
    // No file of the batch not yet begun is begun; waits for those being set. Gives how many
    // were begun: files 0 to that number less one, each set or not, none of the others.
    std::size_t EndBatch();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace solvane
