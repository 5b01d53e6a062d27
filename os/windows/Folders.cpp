// Windows: folders listed, paths asked about, folders made.
#include "os/Folders.h"

#include <memory>

#include "os/windows/Shared.h"

namespace solvane::os {
namespace {

EntryKind KindOf(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return EntryKind::File;
    // A link to a file or a folder, dangling or not: what it leads to decides.
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    path += entry.cFileName;
    const std::optional<Found> found = LookUp(path);
    if (!found) return EntryKind::Other;
    return (found->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                                                               : EntryKind::File;
}

}  // namespace

bool MakeFolders(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;
    // Each folder on the way, after the "\\?\" prefix and the drive or share.
    const std::wstring folder = WithoutTrailingSeparator(*wide);
    for (std::size_t at = folder.find(L'\\', kExtendedPrefix.size()); at != std::wstring::npos;
         at = folder.find(L'\\', at + 1)) {
        (void)::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    (void)::CreateDirectoryW(folder.c_str(), nullptr);
    return IdentifyFolder(folder).has_value();
}

bool PathTooLong(std::string_view folder, std::string_view name, bool isFolder) {
    // The long form ("\\?\UNC\" at most in front) holds 32 767 characters with its NUL;
    // a UTF-8 path has no fewer bytes than its UTF-16 form has characters.
    constexpr std::size_t kMost = 32'767 - 8 - 1;
    const std::size_t separator = isFolder ? 1 : 0;
    if (folder.size() + name.size() + separator <= kMost) return false;
    return Widen(folder).size() + Widen(name).size() + separator > kMost;
}

bool ListFolder(const std::string& path, const std::function<bool(const FolderId&)>& admit,
                const std::function<void(const FolderEntry&)>& onEntry) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;
    const std::wstring folder = WithoutTrailingSeparator(*wide);
    const std::optional<FolderId> id = IdentifyFolder(folder);
    if (!id || !admit(*id)) return false;
    const std::wstring pattern = folder + (folder.back() == L'\\' ? L"*" : L"\\*");
    // The basic information leaves out the short 8.3 names, which nothing here looks at.
    WIN32_FIND_DATAW entry;
    const HANDLE found =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    // A drive root has no "." entry, so an empty one lists nothing at all.
    if (found == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<void, BOOL (*)(HANDLE)> closer(found, ::FindClose);
    std::string name;
    do {
        const std::wstring_view wideName(entry.cFileName);
        if (wideName == L"." || wideName == L"..") continue;
        Narrow(wideName, name);
        onEntry(FolderEntry{name, KindOf(folder, entry)});
    } while (::FindNextFileW(found, &entry));
    return true;
}

bool IsFolder(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    return wide && IdentifyFolder(*wide).has_value();
}

bool Exists(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    return wide && LookUp(*wide).has_value();
}

// A path in a folder names no FIFO or device on Windows: what exists and is no folder.
bool IsRegularFile(const std::string& path) {
    return Exists(path) && !IsFolder(path);
}

std::string CurrentFolder() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring buffer(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed) return {};
    buffer.resize(length);
    return Narrow(buffer);
}

}  // namespace solvane::os
