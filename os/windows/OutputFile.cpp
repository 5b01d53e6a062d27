// Windows: the programs' own files, written, put in place, read back and removed.
#include "os/OutputFile.h"

#include <algorithm>
#include <array>

#include "os/windows/Shared.h"

namespace solvane::os {
namespace {

// Replace opens with OPEN_ALWAYS, not CREATE_ALWAYS, because the latter would empty an existing
// file before Open has checked what it got. New fails when the path exists, Append when it
// doesn't.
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

// The old file is closed first, so after a failed Open the object holds none. Until the last step
// the new handle belongs to the local `file`, which closes it on each early return.
bool OutputFile::Open(const std::string& path, Mode mode) {
    Close();
    const std::optional<std::wstring> wide = SystemPath(path);
    if (!wide) return false;
    // With FILE_APPEND_DATA and no general write right, the system puts each write at the end of
    // the file, wherever the file pointer stands.
    const DWORD access = mode == Mode::Append ? FILE_APPEND_DATA : GENERIC_WRITE;
    // Others may read the file while it is open here, but can't open it for writing or deleting.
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
    handle_.reset(reinterpret_cast<std::intptr_t>(file.release()));  // NOLINT
    return true;
}

// False may come after part of `bytes` has been written; nothing is rolled back.
bool OutputFile::Write(std::string_view bytes) const {
    if (!handle_.valid()) return false;
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so large buffers go in pieces of at most 1 GiB: 2.5 GiB
        // takes three writes when each is complete.
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(HandleOf(handle_.get()), bytes.data(), wanted, &written, nullptr) ||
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
        // Only a missing file or folder counts as free to use. After another error, such as denied
        // access, what is there remains unknown, so the answer is no.
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // A link (a reparse point) is replaced itself, also one that leads to a folder.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy. The
// write-through flag makes the call wait until the move is on the disk.
bool RenameOver(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> source = SystemPath(from);
    const std::optional<std::wstring> target = SystemPath(to);
    return source && target &&
           ::MoveFileExW(source->c_str(), target->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool OutputFile::Sync() const {
    return handle_.valid() && ::FlushFileBuffers(HandleOf(handle_.get())) != FALSE;
}

// An empty file gives an empty string; nothing is returned only on failure, and an error midway
// drops what was read so far.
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
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) return text;
        text.append(buffer.data(), got);
    }
}

// For a symbolic link DeleteFileW removes the link and not its target; a folder makes it fail.
bool RemoveFile(const std::string& path) {
    const std::optional<std::wstring> wide = SystemPath(path);
    return wide && ::DeleteFileW(wide->c_str()) != FALSE;
}

}  // namespace solvane::os
