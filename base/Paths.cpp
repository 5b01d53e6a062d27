#include "base/Paths.h"

namespace solvane {

namespace {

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

}  // namespace solvane
