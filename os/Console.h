// The program's standard output and standard error, and whether a person watches them
// (os/linux/Console.cpp, os/windows/Console.cpp).
#pragma once

#include <ostream>

namespace solvane::os {

// True when standard error is a terminal (a console), so that a progress line overwritten
// in place is seen by a person rather than written into a log file.
[[nodiscard]] bool StandardErrorIsTerminal();

// The program's standard output and standard error for UTF-8 text: the bytes as they are
// to a file or a pipe; on a Windows console as Unicode characters, whatever its code page.
[[nodiscard]] std::ostream& StandardOutput();
[[nodiscard]] std::ostream& StandardError();

}  // namespace solvane::os
