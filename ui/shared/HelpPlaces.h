// Where both windows look for their help, the PDF "Solvane-Hilfe.pdf": which folders, in
// which order, how a path is made whole and which paths are the same place. The window gives
// only the folder its program lies in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::ui {

// From the program's folder to the documentation folder of an installation, with '/'
// between names (bin and share/doc/solvane give "../share/doc/solvane").
[[nodiscard]] std::u16string DocFolderFromProgram();

// `folder` and `relative` (names with '/' between them) as one whole path in the
// platform's form.
using JoinPath =
    std::function<std::u16string(std::u16string_view folder, std::u16string_view relative)>;
// Whether two whole paths name the same file on the platform.
using SamePathTest = std::function<bool(std::u16string_view, std::u16string_view)>;

// The paths the help is looked for at, in this order: the start folder (a copy placed where
// the program is started wins), beside the program (the build tree, or where the installer
// puts it), and the installed documentation folder found from the program's folder. Started
// from the desktop, the start folder is the home folder, so the later places are what finds
// the help there. A path that comes twice is given once; an empty folder gives none.
[[nodiscard]] std::vector<std::u16string> HelpFileCandidates(std::u16string_view startFolder,
                                                             std::u16string_view programFolder,
                                                             const JoinPath& join,
                                                             const SamePathTest& same);

// Where the help was looked for, and where it was found.
struct HelpLookup {
    std::optional<std::u16string> found;  // the full path of the help file
    std::vector<std::u16string> folders;  // the folders looked in, in order
};

// Looks for the help at the places above, made whole by the platform's rules: the first
// that is a file (links followed; a folder of that name doesn't count).
[[nodiscard]] HelpLookup LookUpHelp(std::u16string_view startFolder,
                                    std::u16string_view programFolder);

}  // namespace solvane::ui
