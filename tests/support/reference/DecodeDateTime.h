// The calendar date and time a DateTimeValue stands for: what the tests and the fuzz
// targets check the program's dates with.
#pragma once

#include "engine/DateTimeValue.h"

namespace solvane::testing {

// The inverse of EncodeDateTime, rounded to the nearest millisecond (ties to even).
[[nodiscard]] CivilDateTime DecodeDateTime(DateTimeValue value);

}  // namespace solvane::testing
