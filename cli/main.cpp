/*
 * Raises the handle limit before RunCli starts, then passes on the arguments without the program's
 * name.
 */
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "os/Console.h"
#include "os/Process.h"

int main(int argc, char** argv) {
    solvane::os::RaiseHandleLimit();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return solvane::RunCli(args, solvane::os::StandardOutput(), solvane::os::StandardError(),
                           solvane::os::StandardErrorIsTerminal());
}
