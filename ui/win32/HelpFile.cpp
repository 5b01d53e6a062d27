/*
 * Finds the program's folder, builds the list of paths where the help may lie and picks the first
 * that is a file. The order of the paths and the dropping of duplicates are left to the shared
 * ui::HelpFileCandidates, which gets the Windows rules for joining and comparing paths as two
 * functions.
 */
#include "ui/win32/HelpFile.h"

#include <windows.h>

#include <algorithm>

#include "ui/shared/HelpPlaces.h"
#include "ui/win32/Text.h"

namespace solvane::win32 {

namespace {

std::wstring FullPath(const std::wstring& path) {
    // Called without a buffer it returns the size including the closing null; the second call
    // returns the length without it. So a length not below the size means the path didn't fit, and
    // the path is returned as it came.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

std::wstring Joined(const std::wstring& folder, std::wstring_view relative) {
    std::wstring path = folder;
    // The folder must not be empty, since back() needs a character.
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += relative;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

}  // namespace

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A result as long as the buffer means the path was cut off, so the buffer doubles, from
        // 260 to 520 and on, until there is room to spare.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

std::vector<std::wstring> HelpFileCandidates(const std::wstring& startFolder,
                                             const std::wstring& programFolder) {
    const auto join = [](std::u16string_view folder, std::u16string_view relative) {
        return U16(FullPath(Joined(Wide(folder), Wide(relative))));
    };
    const auto same = [](std::u16string_view one, std::u16string_view other) {
        // Ignores case without regard to the user's language, as file names on Windows are usually
        // compared.
        return CompareStringOrdinal(Wide(one).c_str(), -1, Wide(other).c_str(), -1, TRUE) ==
               CSTR_EQUAL;
    };
    std::vector<std::wstring> candidates;
    for (const std::u16string& path :
         ui::HelpFileCandidates(U16(startFolder), U16(programFolder), join, same)) {
        candidates.push_back(Wide(path));
    }
    return candidates;
}

std::optional<std::wstring> FindHelpFile(const std::vector<std::wstring>& candidates) {
    for (const std::wstring& path : candidates) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // INVALID_FILE_ATTRIBUTES, the answer for a missing path, has every bit set, so it is
        // tested apart from the folder bit.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace solvane::win32
