// Linux: standard output and standard error.
#include "os/Console.h"

#include <unistd.h>

#include <iostream>

namespace solvane::os {

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::ostream& StandardOutput() {
    return std::cout;
}

std::ostream& StandardError() {
    return std::cerr;
}

}  // namespace solvane::os
