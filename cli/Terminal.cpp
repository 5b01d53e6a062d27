/*
 * Asks POSIX isatty about the descriptor of standard error.
 */
#include "cli/Terminal.h"

#include <unistd.h>

namespace solvane {

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace solvane
