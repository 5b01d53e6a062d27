// Whether the program's standard streams are terminals. The one operating-system question
// the command-line program asks itself; a Windows build puts its own Terminal.cpp here.
#pragma once

namespace solvane {

// True when standard error is a terminal, so that a progress line overwritten in place is
// seen by a person rather than written into a log file.
[[nodiscard]] bool StandardErrorIsTerminal();

}  // namespace solvane
