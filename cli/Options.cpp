#include "cli/Options.h"

namespace solvane {

namespace {

// Where the text of an option begins in its line.
constexpr std::size_t kTextColumn = 20;

}  // namespace

std::string OptionsHelp() {
    std::string help;
    for (const CommandLineOption& option : kCommandLineOptions) {
        std::string names = "  ";
        if (!option.shortName.empty()) (names += option.shortName) += ", ";
        names += option.longName;
        if (!option.value.empty()) (names += ' ') += option.value;
        help += names;
        // At least two blanks before the text, or the text on a line of its own.
        if (names.size() + 2 > kTextColumn) {
            help += '\n';
            names.clear();
        }
        help.append(kTextColumn - names.size(), ' ');
        for (const char c : option.help) {
            help += c;
            if (c == '\n') help.append(kTextColumn, ' ');
        }
        help += '\n';
    }
    return help;
}

}  // namespace solvane
