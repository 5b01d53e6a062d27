// The closing words of solvane-cli on standard error: why the dates of differing files
// stayed as they were, and what the collection had to leave out.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "files/MailFileCollection.h"
#include "os/Os.h"

namespace solvane {

// Differing files whose date the restore pass could not set, counted by reason.
class NotSetTally {
  public:
    void Add(os::SetResult reason);
    [[nodiscard]] std::size_t Total() const { return total_; }
    // "solvane-cli: Bei N EML-Dateien ließ sich das Datum nicht setzen:" and a line for each
    // reason that occurred, in a fixed order; empty when every differing file was set.
    [[nodiscard]] std::string Text() const;

  private:
    static constexpr std::size_t kReasons = static_cast<std::size_t>(os::SetResult::Failed) + 1;
    std::array<std::size_t, kReasons> counts_{};
    std::size_t total_ = 0;
};

// Mail files and folders the collection left out, counted by reason.
class LeftOutTally {
  public:
    void Add(LeftOutReason reason);
    // One line: "solvane-cli: Nicht aufgenommen: ..." with the count of each reason that
    // occurred; empty when nothing was left out.
    [[nodiscard]] std::string Text() const;

  private:
    std::array<std::size_t, 3> counts_{};
};

}  // namespace solvane
