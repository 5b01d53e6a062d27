// The command-line front end, with its streams injected so tests can capture the output.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace solvane {

// Runs `solvane-cli` with `args` (without the program name) and returns the exit status:
// 0 after a pass or an explanation, 2 for bad usage, a folder that does not exist or a file
// that explain does not find, 1 when the output could not be written, 3 after a restore that
// could not set the date of some differing file (the reasons go to `err`). `showProgress`: a pass
// that takes more than a second shows its progress on `err` (for a terminal only; see
// os::StandardErrorIsTerminal).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool showProgress = false);

}  // namespace solvane
