// The texts the windows show while long work runs and after it was stopped. (A stopped
// pass's result label comes from the pass itself: StoppedLabelText.)
#pragma once

#include <cstddef>
#include <string>

namespace solvane::ui::texts {

// Each progress text ends with how to stop.
[[nodiscard]] std::u16string CollectingText(std::size_t found);
[[nodiscard]] std::u16string CheckingText(std::size_t done, std::size_t total);
[[nodiscard]] std::u16string RestoringText(std::size_t done, std::size_t total);

// Once a stop was asked for, until the work has ended.
[[nodiscard]] std::u16string StoppingText();

// A stopped collection: the total label and the result label.
[[nodiscard]] std::u16string CollectionStoppedTotalText(std::size_t found);
[[nodiscard]] std::u16string CollectionStoppedText();

}  // namespace solvane::ui::texts
