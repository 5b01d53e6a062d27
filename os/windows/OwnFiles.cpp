// Windows: the journals' and the settings' folders, checked as the user's alone, and the
// user's own files in them.
#include "os/OwnFiles.h"

#include <algorithm>
#include <array>

#include "os/Folders.h"
#include "os/windows/Shared.h"

namespace solvane::os {

namespace {

// The folder the environment variable `name` names, ending in a separator; empty when it is
// not set.
std::string FolderFromEnvironment(const wchar_t* name) {
    // The first call counts the closing NUL, the second doesn't: for "C:\A" they give 5 and 4.
    const DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), needed);
    // A length of `needed` or more means the value grew between the two calls. A variable set to
    // an empty value ends here too, so `folder.back()` below has a character to look at.
    if (length == 0 || length >= needed) return {};
    value.resize(length);
    std::string folder = Narrow(value);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

}  // namespace

std::string JournalRoot() {
    return FolderFromEnvironment(L"LOCALAPPDATA");
}

// An empty root is passed on as it is; appending to it would give a path relative to the current
// folder.
std::string JournalFolder() {
    const std::string root = JournalRoot();
    return root.empty() ? root : root + "Solvane\\Journals\\";
}

namespace {

// Attributes of what `wide` names itself (a reparse point not followed); nothing when
// there is nothing.
std::optional<DWORD> OwnAttributes(const std::wstring& wide) {
    // Each failure gives nothing, denied access as well as a missing path, and both callers then
    // refuse to go on.
    const DWORD attributes = ::GetFileAttributesW(WithoutTrailingSeparator(wide).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

// Opens a file of the user's own (see ReadOwnFile): no reparse point, no folder, on a disk.
HANDLE OpenOwnFile(const std::string& path, DWORD access) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return INVALID_HANDLE_VALUE;
    // The flag opens a link itself instead of its target, so the attributes checked below belong
    // to the very object that is then read or written. Without FILE_SHARE_WRITE the open fails
    // while another handle has write access.
    Handle file(::CreateFileW(wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return INVALID_HANDLE_VALUE;
    }
    return file.release();
}

}  // namespace

// Walks from the root down to `folder`, making one level at a time and checking it before going
// deeper, so nothing is made below a link found on the way. `made` is set only when the last level
// has passed; `refused` names the link that stopped the walk.
OwnFolder MakeOwnFolder(const std::string& root, const std::string& folder) {
    OwnFolder result;
    const std::optional<std::wstring> wideRoot = SystemPath(root);
    const std::optional<std::wstring> wideFolder = SystemPath(folder);
    if (!wideRoot || !wideFolder) return result;
    const std::wstring target = WithoutTrailingSeparator(*wideFolder);
    std::wstring base = WithoutTrailingSeparator(*wideRoot);
    // The root itself may be a link; what is made below it may not.
    bool checkBase = false;
    // The added separator keeps "C:\Data2" from passing as a folder below "C:\Data". A target
    // outside the root becomes its own base, and is then checked for being a link as well.
    if (target != base && !target.starts_with(base + L'\\')) {
        base = target;
        checkBase = true;
    }
    if (!IdentifyFolder(base) && !MakeFolders(Narrow(base))) return result;
    std::wstring current = base;
    // `at` is the end of the part checked so far. For base "\\?\C:\L" and target
    // "\\?\C:\L\Solvane\Journals" it goes 8, 16, 25, and the last is the target's whole length,
    // which ends the loop.
    for (std::size_t at = base.size();;) {
        const std::optional<DWORD> attributes = OwnAttributes(current);
        if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return result;
        if ((current != base || checkBase) && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            std::wstring shown = current.substr(kExtendedPrefix.size());
            result.refused = Narrow(shown);
            return result;
        }
        if (at >= target.size()) break;
        // The result of making the folder is ignored, since an existing one fails too; the
        // attribute check of the next pass decides.
        at = std::min(target.find(L'\\', at + 1), target.size());
        current = target.substr(0, at);
        (void)::CreateDirectoryW(current.c_str(), nullptr);
    }
    result.made = true;
    return result;
}

// A file longer than `most` is cut at that size, and the result doesn't tell so.
std::optional<std::string> ReadOwnFile(const std::string& path, std::size_t most) {
    const Handle file(OpenOwnFile(path, GENERIC_READ));
    if (!file.valid()) return std::nullopt;
    std::string text;
    std::array<char, 1 << 16> buffer{};
    while (text.size() < most) {
        // The last read is narrowed to fit: with `most` at 100 000, a full read of 65 536 bytes is
        // followed by one of at most 34 464.
        const auto wanted = static_cast<DWORD>(std::min(buffer.size(), most - text.size()));
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer.data(), wanted, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        text.append(buffer.data(), got);
    }
    return text;
}

// Keeps the first `keep` bytes and puts `bytes` in place of the rest. After the cut the old tail
// is gone, so a later failure leaves the kept part with at most some of the new bytes.
bool RewriteOwnFileTail(const std::string& path, std::size_t keep, std::string_view bytes) {
    const Handle file(OpenOwnFile(path, GENERIC_READ | GENERIC_WRITE));
    LARGE_INTEGER size;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(keep);
    // The size is compared before the cut because SetEndOfFile would lengthen a shorter file: with
    // 100 bytes and `keep` 120 the file stays untouched. The file pointer is left at `keep`, where
    // the writes below begin.
    if (!file.valid() || !::GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) < keep ||
        !::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
        return false;
    }
    while (!bytes.empty()) {
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data(), wanted, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return ::FlushFileBuffers(file.get()) != FALSE;
}

// Unlike RemoveFile, this refuses a link instead of deleting it.
bool RemoveOwnFile(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;
    const std::optional<DWORD> attributes = OwnAttributes(*wide);
    return attributes &&
           (*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           ::DeleteFileW(wide->c_str()) != FALSE;
}

std::string SettingsFolder() {
    const std::string folder = FolderFromEnvironment(L"APPDATA");
    return folder.empty() ? folder : folder + "Solvane\\";
}

}  // namespace solvane::os
