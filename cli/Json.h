// The little JSON the command-line program writes: strings and numbers.
#pragma once

#include <string>
#include <string_view>

namespace solvane {

// `text` as a quoted JSON string in UTF-8. Quote, backslash and control characters are
// escaped; a lone surrogate (a byte of a file name that isn't valid UTF-8, see WidenName)
// is written as its \udcXX escape, so the output stays valid JSON for every name.
[[nodiscard]] std::string JsonString(std::u16string_view text);

// The shortest decimal form that reads back as exactly `value`; null when it is not finite.
[[nodiscard]] std::string JsonNumber(double value);

}  // namespace solvane
