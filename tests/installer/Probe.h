// A test program for the installed Windows programs: reads what Windows reads from them
// (resources, shortcuts) and drives the window, and prints what it finds as lines of
// "name=value" for scripts/check-installer.sh to compare. Not installed.
#pragma once

#include <string>

namespace solvane::probe {

// Writes `line` and a line break to standard output as UTF-8.
void Print(const std::wstring& line);

// The program's icon group, version information and manifest, as Windows reads them.
// False when the file can't be loaded as a module.
bool PrintResources(const std::wstring& program);

// Target, working folder, arguments and description of the shortcut file `link`.
bool PrintShortcut(const std::wstring& link);

// Starts `window`, picks `folder` through its folder button and the real folder dialog,
// answers the sub-folder question with `recurse`, runs the check pass and prints the folder
// label, both lists and the three labels under them. False, with the reason on standard
// error, when a step fails or the window does not answer within a minute.
bool RunCheckInWindow(const std::wstring& window, const std::wstring& folder, bool recurse);

}  // namespace solvane::probe
