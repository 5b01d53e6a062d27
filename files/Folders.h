// Questions about folders that the window and the command-line program ask of the core.
#pragma once

#include <string>
#include <string_view>

namespace solvane {

// The folder the program was started in (its working folder); empty when it can't be had.
[[nodiscard]] std::u16string CurrentFolder();

// True when `path` names an existing folder (links followed).
[[nodiscard]] bool IsFolder(std::u16string_view path);

}  // namespace solvane
