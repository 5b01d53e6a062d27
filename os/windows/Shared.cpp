// Windows: what the sources of the seam share (see os/windows/Shared.h).
#include "os/windows/Shared.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace solvane::os {

// ---- Text: the UTF-8 of the programs and the UTF-16 of the system ----

std::wstring Widen(std::string_view s) {
    std::wstring wide;
    AppendUtf8AsUtf16(wide, s, /*surrogates=*/true, StrayByte::Escaped);
    return wide;
}

void Narrow(std::wstring_view wide, std::string& out) {
    out.clear();
    AppendUtf8Of(out, wide, LoneSurrogate::Encoded);
}

std::string Narrow(std::wstring_view wide) {
    std::string out;
    Narrow(wide, out);
    return out;
}

// ---- Paths ----

namespace {

constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool StartsWithDrive(std::wstring_view path) {
    return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// True for "X:\" followed by names none of which is empty, "." or "..": a path the system
// would take as it is, so the "\\?\" prefix changes nothing but the length limit. Paths
// built from a listing have this form; a name in them is taken literally, also one that
// ends in a dot or a blank.
bool IsPlainAbsolute(std::wstring_view path) {
    if (!StartsWithDrive(path)) return false;
    std::size_t start = 3;
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos) end = path.size();
        const std::wstring_view name = path.substr(start, end - start);
        if (name.empty() || name == L"." || name == L"..") return false;
        start = end + 1;
    }
    return true;
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

}  // namespace

std::optional<std::wstring> SystemPath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    std::wstring wide = Widen(path);
    if (wide.starts_with(kExtendedPrefix)) {
        // Already in the long form, which the system takes literally: only drive and UNC
        // paths, not the other namespaces it also opens (devices, volumes).
        const std::wstring_view rest = std::wstring_view(wide).substr(kExtendedPrefix.size());
        if (StartsWithDrive(rest) || wide.starts_with(kExtendedUncPrefix)) return wide;
        return std::nullopt;
    }
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.starts_with(kDevicePrefix)) return std::nullopt;
    if (!IsPlainAbsolute(wide)) {
        wide = FullPath(wide);
        if (wide.starts_with(kDevicePrefix) || wide.starts_with(kExtendedPrefix)) {
            return std::nullopt;  // "CON", "NUL" and the like come back as devices
        }
        if (wide.starts_with(L"\\\\")) return std::wstring(kExtendedUncPrefix) + wide.substr(2);
        if (!StartsWithDrive(wide)) return std::nullopt;
    }
    return std::wstring(kExtendedPrefix) + wide;
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\' &&
           !(path.size() >= 3 && path[path.size() - 2] == L':')) {
        path.pop_back();
    }
    return path;
}

// ---- Look-ups ----

Handle OpenForAttributes(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<Found> LookUp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return Found{data.dwFileAttributes, data.ftLastWriteTime};
    }
    const Handle target = OpenForAttributes(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!target.valid() || !::GetFileInformationByHandle(target.get(), &info)) return std::nullopt;
    return Found{info.dwFileAttributes, info.ftLastWriteTime};
}

std::optional<FolderId> IdentifyFolder(const std::wstring& path) {
    const Handle folder = OpenForAttributes(WithoutTrailingSeparator(path));
    BY_HANDLE_FILE_INFORMATION info;
    if (!folder.valid() || !::GetFileInformationByHandle(folder.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::nullopt;
    }
    return FolderId{info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace solvane::os
