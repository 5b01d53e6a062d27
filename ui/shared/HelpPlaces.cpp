#include "ui/shared/HelpPlaces.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/Paths.h"
#include "base/Text.h"
#include "os/Folders.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::ui {

namespace {

// Set by the build from its install folders, so that a package installed under any prefix
// finds its own help.
constexpr std::string_view kDocFolderFromProgram = SOLVANE_DOC_FROM_PROGRAM;

// A regular file, links followed: a folder, a FIFO (which a viewer would wait on for ever) or
// a link that leads nowhere doesn't count.
bool IsFile(std::u16string_view path) {
    return os::IsRegularFile(NarrowName(path));
}

}  // namespace

std::u16string DocFolderFromProgram() {
    return {kDocFolderFromProgram.begin(), kDocFolderFromProgram.end()};  // ASCII
}

std::vector<std::u16string> HelpFileCandidates(std::u16string_view startFolder,
                                               std::u16string_view programFolder,
                                               const JoinPath& join, const SamePathTest& same) {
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

HelpLookup LookUpHelp(std::u16string_view startFolder, std::u16string_view programFolder) {
    const auto join = [](std::u16string_view folder, std::u16string_view relative) {
        return WholePath(folder, relative);
    };
    const auto same = [](std::u16string_view one, std::u16string_view other) {
        return SamePath(one, other);
    };
    HelpLookup help;
    for (std::u16string& path : HelpFileCandidates(startFolder, programFolder, join, same)) {
        help.folders.push_back(FolderOf(path));
        if (!help.found && IsFile(path)) help.found = std::move(path);
    }
    return help;
}

}  // namespace solvane::ui
