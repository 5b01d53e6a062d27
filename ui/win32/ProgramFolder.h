// The folder the program lies in: the help is looked for beside it and in the documentation
// folder of an installation found from it.
#pragma once

#include <string>

namespace solvane::win32 {

// The folder the program file lies in, without a trailing backslash.
[[nodiscard]] std::wstring ProgramFolder();

}  // namespace solvane::win32
