// The command-line front end, with its streams injected so tests can capture the output.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace solvane {

// Runs `solvane-cli` with `args` (without the program name). Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace solvane
