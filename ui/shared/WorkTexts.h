// The texts the windows show while long work runs and after it was stopped. (A stopped
// pass's result label comes from the pass itself: StoppedLabelText.)
#pragma once

#include <cstddef>
#include <string>

#include "ui/shared/Work.h"

namespace solvane::ui::texts {

// Each progress text ends with how to stop.
[[nodiscard]] std::u16string CollectingText(std::size_t found);
[[nodiscard]] std::u16string CheckingText(std::size_t done, std::size_t total);
[[nodiscard]] std::u16string RestoringText(std::size_t done, std::size_t total);

// Once a stop was asked for, until the work has ended.
[[nodiscard]] std::u16string StoppingText();

// The progress text of work of kind `kind` that has done `done` of `total` files (a
// collection counts what it found), or StoppingText once a stop was asked for.
[[nodiscard]] std::u16string ProgressText(WorkKind kind, bool stopping, std::size_t done,
                                          std::size_t total);

// A stopped collection: the total label and the result label.
[[nodiscard]] std::u16string CollectionStoppedTotalText(std::size_t found);
[[nodiscard]] std::u16string CollectionStoppedText();

}  // namespace solvane::ui::texts
