// Where the window finds its help, the PDF "Solvane-Hilfe.pdf".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace solvane::win32 {

// The folder the program file lies in, without a trailing backslash.
[[nodiscard]] std::wstring ProgramFolder();

// The paths the help is looked for at, in this order: the start folder (a copy placed where
// the program is started wins), beside the program (where the installer puts it), and the
// documentation folder of an installation laid out as on Linux (..\share\doc\solvane from
// the program's folder). Each path is made whole ("." and ".." resolved); a path that comes
// twice is given once, and an empty folder gives none.
[[nodiscard]] std::vector<std::wstring> HelpFileCandidates(const std::wstring& startFolder,
                                                           const std::wstring& programFolder);

// The first of `candidates` that is a file; a folder of that name doesn't count.
[[nodiscard]] std::optional<std::wstring> FindHelpFile(const std::vector<std::wstring>& candidates);

}  // namespace solvane::win32
