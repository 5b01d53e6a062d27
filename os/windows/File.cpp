// Windows: mail files looked up, read, and set inside the chosen folder.
#include "os/File.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "os/windows/Shared.h"

namespace solvane::os {
namespace {

UtcTime UtcTimeOf(const FILETIME& time) {
    const std::int64_t ticks = TicksOf(time);
    return UtcTime{ticks / kTicksPerSecond - kSecondsFrom1601To1970,
                   static_cast<std::int32_t>(ticks % kTicksPerSecond * 100)};
}

// The FILETIME of `time`; nothing for a time before 1601 or too far ahead to count in
// 100-nanosecond steps, and for a nanosecond count outside one second.
std::optional<FILETIME> FileTimeOf(UtcTime time) {
    if (time.nanoseconds < 0 || time.nanoseconds >= 1'000'000'000) return std::nullopt;
    constexpr std::int64_t kMaxSeconds =
        std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - kSecondsFrom1601To1970 - 1;
    if (time.seconds < -kSecondsFrom1601To1970 || time.seconds > kMaxSeconds) return std::nullopt;
    const auto ticks = static_cast<std::uint64_t>(
        (time.seconds + kSecondsFrom1601To1970) * kTicksPerSecond + time.nanoseconds / 100);
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

// The path the system gives for an open handle, junctions and links resolved, in the long
// form ("\\?\C:\..."). Nothing when it can't be had.
std::optional<std::wstring> FinalPathOf(HANDLE handle) {
    constexpr DWORD kForm = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD needed = ::GetFinalPathNameByHandleW(handle, nullptr, 0, kForm);
    if (needed == 0) return std::nullopt;
    std::wstring path(needed, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), needed, kForm);
    if (length == 0 || length >= needed) return std::nullopt;
    path.resize(length);
    return path;
}

// Where an open file or folder lies: its volume, and its path from the volume's root
// ("\Mail\a.eml"), junctions and links resolved. The other way to the same answer where
// the final path can't be had (Wine gives none for paths longer than MAX_PATH).
struct Place {
    DWORD volume = 0;
    std::wstring path;
};

std::optional<Place> PlaceOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 32'768 * sizeof(wchar_t));
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) {
        return std::nullopt;
    }
    FILE_NAME_INFO name;
    std::memcpy(&name, buffer.data(), sizeof name);
    const auto* text = reinterpret_cast<const wchar_t*>(  // NOLINT: the name follows its length
        buffer.data() + offsetof(FILE_NAME_INFO, FileName));
    return Place{
        info.dwVolumeSerialNumber,
        std::wstring(text, std::min<std::size_t>(name.FileNameLength / sizeof(wchar_t), 32'768))};
}

// True when `path` lies below `folder` (which ends in "\"), letters compared without regard
// to case, as the file system compares names.
bool LiesBelow(std::wstring_view path, std::wstring_view folder) {
    if (path.size() <= folder.size() || folder.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(folder.size());
    return ::CompareStringOrdinal(path.data(), length, folder.data(), length, TRUE) == CSTR_EQUAL;
}

SetResult ResultOfError(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return SetResult::NoPermission;
        case ERROR_WRITE_PROTECT:
            return SetResult::ReadOnly;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return SetResult::Vanished;
        default:
            return SetResult::Failed;
    }
}

}  // namespace

// The handle stays: setting asks it where the file lies, and while it is held without
// sharing nobody moves or replaces the file.
void File::KeepOnlyForSetting() noexcept {}

std::size_t File::Read(std::span<char> buffer, int maxReads, std::uint64_t from) const {
    if (!handle_.valid()) return 0;
    // The file ends at the size the open found, so the read that would only find the end
    // is left out; a size of 0 is read until a read finds the end. Each read names its
    // position, so a second Read starts at `from` again.
    std::size_t filled = 0;
    int reads = 0;
    while (reads < maxReads && filled < buffer.size() && (size_ == 0 || from + filled < size_)) {
        const std::uint64_t at64 = from + filled;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(at64 & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(at64 >> 32);
        const auto wanted =
            static_cast<DWORD>(std::min<std::size_t>(buffer.size() - filled, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(HandleOf(handle_.get()), buffer.data() + filled, wanted, &got, &at) ||
            got == 0) {
            break;
        }
        filled += got;
        ++reads;
    }
    return filled;
}

struct FileOpener::State {};

FileOpener::FileOpener() : state_(std::make_unique<State>()) {}

FileOpener::~FileOpener() = default;

// Every path is looked up first, whatever it comes from.
File FileOpener::Open(const std::string& path, PathFrom /*from*/) {
    File file;
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return file;
    // The look-up before the open keeps folders from being opened and gives the date also
    // when the open then fails; the check of the open handle catches a name swapped in
    // between.
    const std::optional<Found> found = LookUp(*wide);
    if (!found || (found->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return file;
    file.lastWrite_.value = UtcTimeOf(found->lastWrite);
    // No sharing: while the excerpt is read nobody else opens the file, and a file that
    // another program holds open can't be opened (its excerpt stays empty and its date is
    // not set). Attribute access lets SetLastWrite set the time on this very handle; where
    // it is refused, the file is read all the same and its time can't be set.
    const DWORD sharing = 0;
    HANDLE opened = ::CreateFileW(wide->c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, sharing,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        opened = ::CreateFileW(wide->c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (opened == INVALID_HANDLE_VALUE) {
        file.outOfHandles_ = ::GetLastError() == ERROR_TOO_MANY_OPEN_FILES;
        return file;
    }
    Handle handle(opened);
    // The path is a drive or share path (SystemPath), where only files and folders live, so
    // the handle is a file's unless a folder was swapped in. (GetFileType would tell too,
    // but under Wine it touches the file's access time.)
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return file;
    }
    // Reads through this handle leave the access time alone (documented for SetFileTime;
    // where the attribute access was refused, the system keeps its own rule).
    FILETIME keepAccessTime;
    keepAccessTime.dwLowDateTime = 0xFFFFFFFF;
    keepAccessTime.dwHighDateTime = 0xFFFFFFFF;
    (void)::SetFileTime(handle.get(), nullptr, &keepAccessTime, nullptr);
    file.size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    file.readOnly_ = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    file.id_ = FileId{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    file.handle_.reset(reinterpret_cast<std::intptr_t>(handle.release()));  // NOLINT
    return file;
}

// The handle tells SetLastWrite where its file lies: nothing to look up below the folder.
File FileOpener::OpenInside(const ChosenFolder& folder, const std::string& path, PathFrom from) {
    (void)folder;
    return Open(path, from);
}

struct ChosenFolder::State {
    // Where the folder lay when the pass started, both ways, each path ending in "\".
    std::wstring finalPath;
    std::optional<Place> place;
    SetResult unusable = SetResult::Outside;  // why nothing can be set when neither is known

    // Whether the file open as `handle` lies below the folder; nothing when that can't be
    // told.
    [[nodiscard]] std::optional<bool> HoldsFile(HANDLE handle) const {
        if (!finalPath.empty()) {
            if (const std::optional<std::wstring> final = FinalPathOf(handle)) {
                return LiesBelow(*final, finalPath);
            }
        }
        if (place) {
            if (const std::optional<Place> file = PlaceOf(handle)) {
                return file->volume == place->volume && LiesBelow(file->path, place->path);
            }
        }
        return std::nullopt;
    }
};

namespace {

void EndWithSeparator(std::wstring& path) {
    if (path.empty() || path.back() != L'\\') path += L'\\';
}

}  // namespace

ChosenFolder::ChosenFolder(const std::string& path) : state_(std::make_unique<State>()) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return;
    const Handle folder = OpenForAttributes(WithoutTrailingSeparator(*wide));
    if (!folder.valid()) {
        state_->unusable = ResultOfError(::GetLastError());
        return;
    }
    if (std::optional<std::wstring> final = FinalPathOf(folder.get())) {
        state_->finalPath = std::move(*final);
        EndWithSeparator(state_->finalPath);
    }
    state_->place = PlaceOf(folder.get());
    if (state_->place) EndWithSeparator(state_->place->path);
    if (state_->finalPath.empty() && !state_->place) state_->unusable = SetResult::Failed;
}

ChosenFolder::~ChosenFolder() = default;

SetResult ChosenFolder::SetLastWrite(const File& file, const std::string& path, UtcTime time,
                                     UtcTime* left) const {
    (void)path;  // the open handle says where the file lies
    if (!file.lastWrite_.value) return SetResult::Vanished;
    if (!file.handle_.valid()) return SetResult::NoPermission;
    const std::optional<FILETIME> lastWrite = FileTimeOf(time);
    if (!lastWrite) return SetResult::Failed;
    if (state_->finalPath.empty() && !state_->place) return state_->unusable;
    const HANDLE handle = HandleOf(file.handle_.get());
    // The file is held open without sharing, so nobody moves it meanwhile; where it lies,
    // junctions and links resolved, is where it lies at this moment.
    const std::optional<bool> inside = state_->HoldsFile(handle);
    if (!inside) return SetResult::Failed;
    if (!*inside) return SetResult::Outside;
    // The read-only attribute as it is at this moment: set since the open, it still keeps
    // the file as it is. (The handle's attribute access would allow the change.)
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return ResultOfError(::GetLastError());
    if (file.readOnly_ || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return SetResult::ReadOnly;
    }
    // Creation and last-access times are left out, so they stay.
    if (!::SetFileTime(handle, nullptr, nullptr, &*lastWrite)) {
        return ResultOfError(::GetLastError());
    }
    // A file system may take the call and keep another time; only the time read back counts.
    // A third time (neither the one set nor the one the file had) changed the file: the time
    // it had goes back at once through the same handle, and is read back again.
    FILETIME back;
    if (!::GetFileTime(handle, nullptr, nullptr, &back)) return ResultOfError(::GetLastError());
    if (TicksOf(back) == TicksOf(*lastWrite)) return SetResult::Set;
    if (TicksOf(back) == TicksOf(info.ftLastWriteTime)) return SetResult::TimeNotKept;
    FILETIME again = back;
    if (::SetFileTime(handle, nullptr, nullptr, &info.ftLastWriteTime)) {
        (void)::GetFileTime(handle, nullptr, nullptr, &again);
    }
    if (TicksOf(again) == TicksOf(info.ftLastWriteTime)) return SetResult::TimeChangedPutBack;
    if (left != nullptr) *left = UtcTimeOf(again);
    return SetResult::TimeChanged;
}

}  // namespace solvane::os
