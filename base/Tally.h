// Counts by reason: a count for each value of an enumeration, and the count of them all.
#pragma once

#include <array>
#include <cstddef>

namespace solvane {

// `Reason` is an enumeration whose values run from 0 to `Last`.
template <typename Reason, Reason Last>
class Tally {
  public:
    void Add(Reason reason) {
        ++counts_[static_cast<std::size_t>(reason)];
        ++total_;
    }
    [[nodiscard]] std::size_t Count(Reason reason) const {
        return counts_[static_cast<std::size_t>(reason)];
    }
    [[nodiscard]] std::size_t Total() const { return total_; }

  private:
    std::array<std::size_t, static_cast<std::size_t>(Last) + 1> counts_{};
    std::size_t total_ = 0;
};

}  // namespace solvane
