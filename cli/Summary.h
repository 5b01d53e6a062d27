// The closing words of solvane-cli on standard error: the words both front ends use for what
// a pass, an undo or a collection left to know (texts/Outcome.h), behind the program's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace solvane {

// "solvane-cli: " and `line` (UTF-8) and a line break; empty for an empty line.
[[nodiscard]] std::string Summary(std::u16string_view line);
// The first of `lines` as above, each further one indented by two blanks; empty for none.
[[nodiscard]] std::string Summary(const std::vector<std::u16string>& lines);

}  // namespace solvane
