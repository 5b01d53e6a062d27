// The day threshold as both windows' spin boxes read it: a whole number in a text that
// the person may have typed into.
#pragma once

#include <cstdint>
#include <string_view>

namespace solvane::ui {

// The whole number in `text`: an optional "+" or "-" and ASCII digits. 0 when the text
// holds none ("", "-", "1,5", or a number beyond the 32-bit range).
[[nodiscard]] std::int32_t ParseWholeNumber(std::u16string_view text);

// One step up or down from `value`, stopping at the ends of the 32-bit range rather than
// wrapping around.
[[nodiscard]] std::int32_t StepWholeNumber(std::int32_t value, int steps);

// True when `c` may be typed into the box: an ASCII digit, "+", "-", or a character of the
// locale's decimal separator `decimal`.
[[nodiscard]] bool IsAllowedInWholeNumber(char16_t c, std::u16string_view decimal);

// True when the box may hold `text`: every character is allowed (IsAllowedInWholeNumber),
// and the number its leading sign and digits make lies in the 32-bit range. A digit that
// would take that number beyond the range is refused like any other refused character, so
// that the box never shows a number it would read as 0; "1,5" and "-" stay allowed.
[[nodiscard]] bool IsAllowedWholeNumberText(std::u16string_view text, std::u16string_view decimal);

}  // namespace solvane::ui
