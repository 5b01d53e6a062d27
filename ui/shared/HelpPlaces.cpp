#include "ui/shared/HelpPlaces.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/Paths.h"
#include "base/Text.h"
#include "os/Os.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::ui {

namespace {

// Set by the build from its install folders, so that a package installed under any prefix
// finds its own help.
constexpr std::string_view kDocFolderFromProgram = SOLVANE_DOC_FROM_PROGRAM;

bool IsSeparator(char16_t c, PathRules rules) {
    return IsPathSeparator(c, rules.separator);
}

char16_t Folded(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// A regular file, links followed: a folder, a FIFO (which a viewer would wait on for ever) or
// a link that leads nowhere doesn't count.
bool IsFile(std::u16string_view path) {
    return os::IsRegularFile(NarrowName(path));
}

}  // namespace

std::u16string DocFolderFromProgram() {
    return {kDocFolderFromProgram.begin(), kDocFolderFromProgram.end()};  // ASCII
}

std::u16string WholePath(std::u16string_view folder, std::u16string_view relative,
                         PathRules rules) {
    std::u16string joined(folder);
    joined += rules.separator;
    joined += relative;
    const std::size_t rootLength = RootLength(joined, rules.separator);
    std::u16string root = joined.substr(0, rootLength);
    std::replace(root.begin(), root.end(), u'/', rules.separator);
    std::vector<std::u16string_view> names;
    const std::u16string_view rest = std::u16string_view(joined).substr(rootLength);
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end], rules)) ++end;
        const std::u16string_view name = rest.substr(start, end - start);
        if (name == u"..") {
            if (!names.empty() && names.back() != u"..") {
                names.pop_back();
            } else if (rootLength == 0) {
                names.push_back(name);  // a relative path keeps what lies above it
            }
        } else if (!name.empty() && name != u".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::u16string path = std::move(root);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) path += rules.separator;
        path += names[i];
    }
    return path;
}

bool SamePath(std::u16string_view one, std::u16string_view other, PathRules rules) {
    if (!rules.caseBlind) return one == other;
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](char16_t a, char16_t b) { return Folded(a) == Folded(b); });
}

std::u16string FolderOf(std::u16string_view path, PathRules rules) {
    const std::size_t last = path.find_last_of(rules.separator);
    if (last == std::u16string_view::npos) return {};
    return std::u16string(path.substr(0, last == 0 ? 1 : last));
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
