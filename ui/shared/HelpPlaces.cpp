#include "ui/shared/HelpPlaces.h"

#include <algorithm>
#include <utility>

#include "ui/shared/WindowTexts.h"

namespace solvane::ui {

namespace {

// Set by the build from its install folders, so that a package installed under any prefix
// finds its own help.
constexpr std::string_view kDocFolderFromProgram = SOLVANE_DOC_FROM_PROGRAM;

}  // namespace

std::u16string DocFolderFromProgram() {
    return {kDocFolderFromProgram.begin(), kDocFolderFromProgram.end()};  // ASCII
}

std::vector<std::u16string> HelpFileCandidates(std::u16string_view startFolder,
                                               std::u16string_view programFolder,
                                               const JoinPath& join, const SamePath& same) {
    std::vector<std::u16string> candidates;
    const auto add = [&](std::u16string_view folder, std::u16string_view relative) {
        if (folder.empty()) return;
        std::u16string path = join(folder, relative);
        const auto isPath = [&](const std::u16string& other) { return same(path, other); };
        if (std::none_of(candidates.begin(), candidates.end(), isPath)) {
            candidates.push_back(std::move(path));
        }
    };
    const std::u16string name(texts::kHelpFileName);
    add(startFolder, name);
    add(programFolder, name);
    add(programFolder, DocFolderFromProgram() + u'/' + name);
    return candidates;
}

}  // namespace solvane::ui
