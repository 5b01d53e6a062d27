/*
 * Puts the program's name before the first line only; the list form builds on the single-line form
 * and indents what follows.
 */
#include "cli/Summary.h"

#include "base/Text.h"

namespace solvane {

std::string Summary(std::u16string_view line) {
    if (line.empty()) return {};
    return "solvane-cli: " + NarrowName(line) + '\n';
}

std::string Summary(const std::vector<std::u16string>& lines) {
    if (lines.empty()) return {};
    std::string text = Summary(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) text += "  " + NarrowName(lines[i]) + '\n';
    return text;
}

}  // namespace solvane
