// Windows implementation of the operating-system seam. Every call is the wide (UTF-16) one,
// so a name works whatever the system's ANSI code page holds, and every absolute path goes
// to the system in the "\\?\" form, so paths longer than MAX_PATH work too.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <streambuf>
#include <utility>
#include <vector>

#include "base/Utf8.h"
#include "os/File.h"

namespace solvane::os {
namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// Seconds from 1601-01-01 (the start of a FILETIME) to 1970-01-01.
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr std::int64_t kTicksPerSecond = 10'000'000;  // a FILETIME counts 100 ns

// ---- Text: the UTF-8 of the programs and the UTF-16 of the system ----

// UTF-8 to UTF-16. A byte that starts no sequence becomes U+DC80 + byte, as in the
// programs' own WidenName, so a path keeps every byte it was given; an encoded lone
// surrogate, as Narrow writes one, is read back as itself.
std::wstring Widen(std::string_view s) {
    std::wstring wide;
    AppendUtf8AsUtf16(wide, s, /*surrogates=*/true, StrayByte::Escaped);
    return wide;
}

// UTF-16 to UTF-8 into `out`. A lone surrogate (Windows names may hold one) is written as
// the three bytes of its value, which Widen reads back as the same surrogate.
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

// The form of `path` that the wide calls get: "/" turned into "\", relative paths made
// full, and the "\\?\" prefix put in front, which lifts the MAX_PATH limit. Nothing for a
// path that names no file: empty, holding a NUL, or in the device namespace ("\\.\",
// pipes and devices, which are never opened).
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

// A folder's path without the trailing separators, which CreateFileW doesn't take; a
// drive root keeps its own ("\\?\C:" would name the volume, not its root folder).
std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\' &&
           !(path.size() >= 3 && path[path.size() - 2] == L':')) {
        path.pop_back();
    }
    return path;
}

// ---- Handles and times ----

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] bool valid() const {
        return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
    }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

  private:
    HANDLE handle_;
};

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);  // NOLINT: the seam keeps handles as integers
}

std::int64_t TicksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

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

// What a look-up finds: attributes and last-write time of the entry, links followed.
struct Found {
    DWORD attributes = 0;
    FILETIME lastWrite{};
};

// Opens what `path` leads to (links followed) for its attributes alone. Such a handle
// reads no data, so no sharing mode of another program keeps it out, and with
// FILE_FLAG_BACKUP_SEMANTICS it opens folders too.
Handle OpenForAttributes(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Looks `path` up without opening the file: the times come from the folder's entry, so a
// file that another program holds open without sharing still gives its date. A link (or
// another reparse point) carries times of its own; for it, what it leads to is asked.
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

// Identity of the folder `path` leads to (links and junctions followed): volume serial
// number and file index. Nothing when it is no folder.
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

// ---- Standard output and standard error ----

// Length of the longest start of `bytes` that ends with a whole UTF-8 sequence (or with a
// byte that can't start one): the rest waits for the bytes that complete it.
std::size_t CompleteLength(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(bytes[size - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte
        std::size_t needed = 1;
        if ((b & 0xE0) == 0xC0) needed = 2;
        if ((b & 0xF0) == 0xE0) needed = 3;
        if ((b & 0xF8) == 0xF0) needed = 4;
        return needed > back ? size - back : size;
    }
    return size;
}

// A stream buffer over a standard handle: the UTF-8 bytes go out as they are to a file or
// a pipe; a console gets them as UTF-16 characters (WriteConsoleW), so that its code page
// doesn't matter. A failed write makes the stream fail.
class StandardBuffer : public std::streambuf {
  public:
    explicit StandardBuffer(DWORD which) : which_(which) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    StandardBuffer(const StandardBuffer&) = delete;
    StandardBuffer& operator=(const StandardBuffer&) = delete;
    ~StandardBuffer() override { (void)Flush(); }

  protected:
    int_type overflow(int_type c) override {
        if (!Flush()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (pptr() == epptr()) return traits_type::eof();  // a tail that never completes
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return Flush() ? 0 : -1; }

  private:
    bool Flush() {
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        if (pending == 0) return true;
        const HANDLE out = ::GetStdHandle(which_);
        DWORD mode = 0;
        const std::string_view bytes(pbase(), pending);
        std::size_t sent = pending;
        bool ok = false;
        if (out != nullptr && out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
            sent = CompleteLength(bytes);
            ok = WriteConsole(out, Widen(bytes.substr(0, sent)));
        } else {
            ok = WriteBytes(out, bytes);
        }
        // Bytes of a character not yet complete move to the front and wait for the rest.
        const std::size_t kept = pending - sent;
        std::memmove(buffer_.data(), buffer_.data() + sent, kept);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        pbump(static_cast<int>(kept));
        return ok;
    }

    static bool WriteConsole(HANDLE out, const std::wstring& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
            if (!::WriteConsoleW(out, text.data() + done, chunk, &written, nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

    static bool WriteBytes(HANDLE out, std::string_view bytes) {
        if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(bytes.size() - done);
            if (!::WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

    DWORD which_;
    std::array<char, 4096> buffer_{};
};

}  // namespace

void File::Close() noexcept {
    if (handle_ != kNone) ::CloseHandle(HandleOf(handle_));
    handle_ = kNone;
}

// The handle stays: setting asks it where the file lies, and while it is held without
// sharing nobody moves or replaces the file.
void File::KeepOnlyForSetting() noexcept {}

std::size_t File::Read(std::span<char> buffer, int maxReads, std::uint64_t from) const {
    if (handle_ == -1) return 0;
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
        if (!::ReadFile(HandleOf(handle_), buffer.data() + filled, wanted, &got, &at) || got == 0) {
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
    file.lastWrite_ = UtcTimeOf(found->lastWrite);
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
    file.handle_ = reinterpret_cast<std::intptr_t>(handle.release());  // NOLINT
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
    if (!file.lastWrite_) return SetResult::Vanished;
    if (file.handle_ == File::kNone) return SetResult::NoPermission;
    const std::optional<FILETIME> lastWrite = FileTimeOf(time);
    if (!lastWrite) return SetResult::Failed;
    if (state_->finalPath.empty() && !state_->place) return state_->unusable;
    const HANDLE handle = HandleOf(file.handle_);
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

namespace {

DWORD DispositionFor(OutputFile::Mode mode) {
    switch (mode) {
        case OutputFile::Mode::New:
            return CREATE_NEW;
        case OutputFile::Mode::Replace:
            return OPEN_ALWAYS;
        case OutputFile::Mode::Append:
            return OPEN_EXISTING;
    }
    return OPEN_EXISTING;
}

}  // namespace

bool OutputFile::Open(const std::string& path, Mode mode) {
    Close();
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;
    const DWORD access = mode == Mode::Append ? FILE_APPEND_DATA : GENERIC_WRITE;
    Handle file(::CreateFileW(wide->c_str(), access, FILE_SHARE_READ, nullptr, DispositionFor(mode),
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // Emptied only once it proved to be a file on a disk.
    if (mode == Mode::Replace && !::SetEndOfFile(file.get())) return false;
    handle_ = reinterpret_cast<std::intptr_t>(file.release());  // NOLINT
    return true;
}

bool OutputFile::Write(std::string_view bytes) const {
    if (handle_ == kNone) return false;
    while (!bytes.empty()) {
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(HandleOf(handle_), bytes.data(), wanted, &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

void SyncFolderEntry(const std::string&) {
    // Windows has no call that syncs a folder's entries on their own.
}

bool MayReplace(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;  // a device ("NUL", "\\.\pipe\...")
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // A link (a reparse point) is replaced itself, also one that leads to a folder.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> source = SystemPath(from);
    const std::optional<std::wstring> target = SystemPath(to);
    return source && target &&
           ::MoveFileExW(source->c_str(), target->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool OutputFile::Sync() const {
    return handle_ != kNone && ::FlushFileBuffers(HandleOf(handle_)) != FALSE;
}

void OutputFile::Close() noexcept {
    if (handle_ != kNone) ::CloseHandle(HandleOf(handle_));
    handle_ = kNone;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return std::nullopt;
    const Handle file(::CreateFileW(wide->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    std::string text;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                        nullptr)) {
            return std::nullopt;
        }
        if (got == 0) return text;
        text.append(buffer.data(), got);
    }
}

bool RemoveFile(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    return wide && ::DeleteFileW(wide->c_str()) != FALSE;
}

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

std::string JournalRoot() {
    const DWORD needed = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), needed);
    if (length == 0 || length >= needed) return {};
    value.resize(length);
    std::string folder = Narrow(value);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::string JournalFolder() {
    const std::string root = JournalRoot();
    return root.empty() ? root : root + "Solvane\\Journals\\";
}

namespace {

// Attributes of what `wide` names itself (a reparse point not followed); nothing when
// there is nothing.
std::optional<DWORD> OwnAttributes(const std::wstring& wide) {
    const DWORD attributes = ::GetFileAttributesW(WithoutTrailingSeparator(wide).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

// Opens a file of the user's own (see ReadOwnFile): no reparse point, no folder, on a disk.
HANDLE OpenOwnFile(const std::string& path, DWORD access) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return INVALID_HANDLE_VALUE;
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

OwnFolder MakeOwnFolder(const std::string& root, const std::string& folder) {
    OwnFolder result;
    const std::optional<std::wstring> wideRoot = SystemPath(root);
    const std::optional<std::wstring> wideFolder = SystemPath(folder);
    if (!wideRoot || !wideFolder) return result;
    const std::wstring target = WithoutTrailingSeparator(*wideFolder);
    std::wstring base = WithoutTrailingSeparator(*wideRoot);
    // The root itself may be a link; what is made below it may not.
    bool checkBase = false;
    if (target != base && !target.starts_with(base + L'\\')) {
        base = target;
        checkBase = true;
    }
    if (!IdentifyFolder(base) && !MakeFolders(Narrow(base))) return result;
    std::wstring current = base;
    for (std::size_t at = base.size();;) {
        const std::optional<DWORD> attributes = OwnAttributes(current);
        if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return result;
        if ((current != base || checkBase) && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            std::wstring shown = current.substr(kExtendedPrefix.size());
            result.refused = Narrow(shown);
            return result;
        }
        if (at >= target.size()) break;
        at = std::min(target.find(L'\\', at + 1), target.size());
        current = target.substr(0, at);
        (void)::CreateDirectoryW(current.c_str(), nullptr);
    }
    result.made = true;
    return result;
}

std::optional<std::string> ReadOwnFile(const std::string& path, std::size_t most) {
    const Handle file(OpenOwnFile(path, GENERIC_READ));
    if (!file.valid()) return std::nullopt;
    std::string text;
    std::array<char, 1 << 16> buffer{};
    while (text.size() < most) {
        const auto wanted = static_cast<DWORD>(std::min(buffer.size(), most - text.size()));
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer.data(), wanted, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        text.append(buffer.data(), got);
    }
    return text;
}

bool RewriteOwnFileTail(const std::string& path, std::size_t keep, std::string_view bytes) {
    const Handle file(OpenOwnFile(path, GENERIC_READ | GENERIC_WRITE));
    LARGE_INTEGER size;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(keep);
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

bool RemoveOwnFile(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;
    const std::optional<DWORD> attributes = OwnAttributes(*wide);
    return attributes &&
           (*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           ::DeleteFileW(wide->c_str()) != FALSE;
}

std::string SettingsFolder() {
    const DWORD needed = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", value.data(), needed);
    if (length == 0 || length >= needed) return {};
    value.resize(length);
    std::string folder = Narrow(value);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "Solvane\\";
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> source = SystemPath(from);
    const std::optional<std::wstring> target = SystemPath(to);
    // A link under `to` is replaced as the entry it is; its target stays as it was.
    return source && target &&
           ::MoveFileExW(source->c_str(), target->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void RaiseHandleLimit() {
    // A process may hold millions of handles.
}

std::optional<std::size_t> HandleLimit() {
    return std::nullopt;
}

std::size_t SpareHandles() {
    // Windows gives a process millions of handles; the C library's limit on descriptors
    // plays no part, since the files are opened as handles.
    return std::size_t{1} << 20;
}

bool PathTooLong(std::string_view folder, std::string_view name, bool isFolder) {
    // The long form ("\\?\UNC\" at most in front) holds 32 767 characters with its NUL;
    // a UTF-8 path has no fewer bytes than its UTF-16 form has characters.
    constexpr std::size_t kMost = 32'767 - 8 - 1;
    const std::size_t separator = isFolder ? 1 : 0;
    if (folder.size() + name.size() + separator <= kMost) return false;
    return Widen(folder).size() + Widen(name).size() + separator > kMost;
}

std::int64_t CurrentUtcOffsetSeconds() {
    // The system converts with the offset in force at this moment, daylight saving time
    // included: the difference of the local and the universal form of now is that offset.
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    FILETIME local;
    if (!::FileTimeToLocalFileTime(&now, &local)) return 0;
    return (TicksOf(local) - TicksOf(now)) / kTicksPerSecond;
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

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

std::ostream& StandardOutput() {
    static StandardBuffer buffer(STD_OUTPUT_HANDLE);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    // Unbuffered as std::cerr is: every message goes out at once.
    static StandardBuffer buffer(STD_ERROR_HANDLE);
    static std::ostream stream(&buffer);
    static const bool unbuffered = (stream.setf(std::ios::unitbuf), true);
    (void)unbuffered;
    return stream;
}

void KeepLargeBlocksApart() {
    // The Windows heap serves large blocks from memory of their own already.
}

void ShareHeapsAmongThreads() {
    // The process heap is one for all threads already.
}

void ReturnFreedMemory() {
    // The Windows heap decommits freed memory on its own.
}

void* AllocateLargeMemory(std::size_t& bytes) {
    // Large pages need a privilege that programs of ordinary users lack.
    return std::malloc(bytes);
}

void FreeLargeMemory(void* memory) {
    std::free(memory);
}

void YieldToOtherThreads() {
    // On Windows a thread's priority is its own; the readers a pass starts keep theirs.
    (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace solvane::os
