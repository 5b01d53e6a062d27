// One run of solvane-cli inside the test process: its exit status and what it wrote.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace solvane::testing {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

#if defined(_WIN32) && defined(SOLVANE_CLI_PROGRAM)
// The program solvane-cli.exe (for the tests that build it). Under Wine the build's path is a Unix
// one, which Wine's drive Z: holds.
inline std::wstring CliProgram() {
    std::string path = SOLVANE_CLI_PROGRAM;
    if (path.starts_with("/")) {
        path.insert(0, "Z:");
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    return std::wstring(path.begin(), path.end());
}
#endif

}  // namespace solvane::testing
