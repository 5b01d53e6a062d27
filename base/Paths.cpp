/*
 * Takes paths apart and puts them together as plain text. AbsoluteFolder and WholePath work alike:
 * they join their two arguments if need be, let RootLength measure the root, copy it in the wanted
 * separator and add the names behind it one by one. They differ in "..": AbsoluteFolder keeps it
 * as a name, WholePath lets it take back the name before it. SamePath and FolderOf work on the
 * text as it stands, so they count on paths already in WholePath's form.
 */
#include "base/Paths.h"

#include <algorithm>
#include <vector>

#include "base/Text.h"

namespace solvane {

namespace {

// For "\\srv\share\x" with the backslash as separator, `end` starts at 2, stands at 6 behind the
// server's name and at 12 behind the share's, which is the result.
template <class Char>
std::size_t RootLengthOf(std::basic_string_view<Char> path, Char separator) {
    const auto separatorAt = [&](std::size_t i) {
        return i < path.size() && IsPathSeparator(path[i], separator);
    };
    if (separator == Char('/')) return separatorAt(0) ? 1 : 0;
    const bool letter = path.size() >= 2 && ((path[0] >= Char('A') && path[0] <= Char('Z')) ||
                                             (path[0] >= Char('a') && path[0] <= Char('z')));
    if (letter && path[1] == Char(':')) return separatorAt(2) ? 3 : 2;
    if (!separatorAt(0) || !separatorAt(1)) return separatorAt(0) ? 1 : 0;
    // A network share: the server's and the share's names belong to the root.
    std::size_t end = 2;
    // A share that stops early, such as "\\srv", is root to its very end; the result never exceeds
    // path.size().
    for (int name = 0; name < 2 && end < path.size(); ++name) {
        while (end < path.size() && !separatorAt(end)) ++end;
        if (end < path.size()) ++end;
    }
    return end;
}

}  // namespace

std::size_t RootLength(std::string_view path, char separator) {
    return RootLengthOf(path, separator);
}

std::size_t RootLength(std::u16string_view path, char16_t separator) {
    return RootLengthOf(path, separator);
}

std::string AbsoluteFolder(std::string_view folder, std::string_view currentFolder,
                           char separator) {
    std::string joined(folder);
    if (!IsAbsoluteFolder(folder, separator)) {
        joined = std::string(currentFolder) + separator + std::string(folder);
    }
    const std::size_t rootLength = RootLength(joined, separator);
    std::string result = joined.substr(0, rootLength);
    // The root in its usual form: "/" or "C:\", "\\server\share" (a share, without the
    // separator after it), "\" (the current drive's).
    for (char& c : result) {
        if (IsPathSeparator(c, separator)) c = separator;
    }
    // The loop below puts a separator before the next name, so "\\srv\share\" followed by "x"
    // still gives "\\srv\share\x". The length test leaves a root of just two separators alone.
    if (result.size() > 2 && result[0] == separator && result[1] == separator &&
        result.back() == separator) {
        result.pop_back();
    }
    std::size_t start = rootLength;
    // `start` may equal the size (after a trailing separator, say): substr then gives an empty
    // part, which is skipped.
    while (start <= joined.size()) {
        std::size_t end = start;
        while (end < joined.size() && !IsPathSeparator(joined[end], separator)) ++end;
        const std::string_view part = std::string_view(joined).substr(start, end - start);
        if (!part.empty() && part != ".") {
            // Behind a drive without its separator ("C:name", relative to that drive's
            // current folder) the name follows at once.
            const bool bareDrive = result.size() == 2 && result[1] == ':';
            if (!result.empty() && result.back() != separator && !bareDrive) result += separator;
            result += part;
        }
        start = end + 1;
    }
    return result.empty() ? std::string(1, separator) : result;
}

bool IsAbsoluteFolder(std::string_view folder, char separator) {
    return RootLength(folder, separator) > 0;
}

std::u16string WholePath(std::u16string_view folder, std::u16string_view relative,
                         PathRules rules) {
    std::u16string joined(folder);
    joined += rules.separator;
    joined += relative;
    const std::size_t rootLength = RootLength(joined, rules.separator);
    std::u16string root = joined.substr(0, rootLength);
    std::replace(root.begin(), root.end(), u'/', rules.separator);
    // These are views into `joined`, which must stay unchanged until the names are copied into
    // `path`.
    std::vector<std::u16string_view> names;
    const std::u16string_view rest = std::u16string_view(joined).substr(rootLength);
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = start;
        while (end < rest.size() && !IsPathSeparator(rest[end], rules.separator)) ++end;
        const std::u16string_view name = rest.substr(start, end - start);
        if (name == u"..") {
            // "/a" with "../../b" takes away "a", drops the second ".." at the root and gives
            // "/b".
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
    // Given both ends, std::equal also tells different lengths apart, so a path never equals a
    // longer one that starts with it.
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

std::u16string FolderOf(std::u16string_view path, PathRules rules) {
    const std::size_t last = path.find_last_of(rules.separator);
    if (last == std::u16string_view::npos) return {};
    // "/a/b" gives "/a", and "/a" gives "/".
    return std::u16string(path.substr(0, last == 0 ? 1 : last));
}

}  // namespace solvane
