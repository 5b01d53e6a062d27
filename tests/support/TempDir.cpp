/*
 * Makes a uniquely named folder for a test to fill, clears it away again in the destructor, and
 * reads or sets file times. operator/ builds the full name that Write and MakeFolder create and
 * return, and that string can go straight to SetLocalMTime, SetTimes, StatTimes or ReadAll. PathOf
 * turns such names into std::filesystem paths. Times cross the interface as timespec on both
 * platforms; the Windows half converts them to and from FILETIME. Set a file's times after its
 * last Write, since writing changes them.
 */
#include "tests/support/TempDir.h"

// The folder and file work is std::filesystem's on every platform; creating the folder and
// the file times differ, and so do the paths (Windows: UTF-16 names, backslashes).
#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/Text.h"
#include "os/Folders.h"

namespace solvane::testing {
namespace fs = std::filesystem;

#ifdef _WIN32
std::filesystem::path PathOf(const std::string& path) {
    const std::u16string wide = WidenName(path);
    // wchar_t is 16 bits wide here, so the units are copied one to one, surrogate pairs included.
    return fs::path(std::wstring(wide.begin(), wide.end()));
}

namespace {

std::string NarrowOf(const fs::path& path) {
    const std::wstring& wide = path.native();
    return NarrowName(std::u16string(wide.begin(), wide.end()));
}

// FILETIME ticks (100 ns since 1601) and the timespec the tests compare.
constexpr std::int64_t kSecondsFrom1601 = 11'644'473'600;

struct timespec TimespecOf(const FILETIME& time) {
    // The high half is widened before the shift, because a 32-bit DWORD can't be shifted by 32.
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    struct timespec result {};
    // Ticks 116'444'736'000'000'000 give 11'644'473'600 s and so 0, the start of 1970. For earlier
    // dates from 1601 on, tv_sec turns negative while the remainder, and so tv_nsec, stays at 0 or
    // above.
    result.tv_sec = static_cast<time_t>(ticks / 10'000'000 - kSecondsFrom1601);
    result.tv_nsec = static_cast<long>(ticks % 10'000'000 * 100);
    return result;
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp's job: a fresh folder with a random name, made by whoever comes first.
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("solvane-test-" + std::to_string(random()));
        std::error_code ec;
        // Also false when the folder exists already, so a folder left by another run is not taken
        // over; the loop then draws a new number. path_ is set only once the folder is there.
        if (fs::create_directory(candidate, ec)) {
            path_ = NarrowOf(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}
#else
std::filesystem::path PathOf(const std::string& path) {
    return fs::path(path);
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "solvane-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
    // `pattern` holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

TempDir::~TempDir() {
    // Give back the rights a test took away, so everything below can be removed (on
    // Windows a read-only file can't be deleted either).
    std::error_code ec;
    const fs::path root = PathOf(path_);
    // The root comes first: without its read and search rights the iterator below couldn't list
    // it. The error_code forms keep a failure from throwing out of the destructor.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Setting permissions would follow the link and change its target, which may lie outside
        // this folder.
        if (it->is_symlink(ec)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec) || it->is_regular_file(ec)) {
            // The iterator enters a folder only at the next increment, so rights given here come
            // in time to list it. An error left in ec doesn't end the loop, since increment sets
            // ec anew before it is tested.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(root, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
    std::string full = path_ + os::kPathSeparator + std::string(relative);
    // Starts behind path_, so only the separator and `relative` are touched: on Windows
    // "sub/d.eml" ends as "sub\d.eml".
    std::replace(full.begin() + static_cast<std::ptrdiff_t>(path_.size()), full.end(), '/',
                 os::kPathSeparator);
    return full;
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
    const std::string full = *this / relative;
    fs::create_directories(PathOf(full).parent_path());
    // Binary keeps "\r\n" and lone "\n" as given; Windows text mode would write an extra "\r"
    // before each "\n".
    std::ofstream out(PathOf(full), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here, as the stream's error state lasts through the write.
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::MakeFolder(std::string_view relative) const {
    const std::string full = *this / relative;
    fs::create_directories(PathOf(full));
    return full;
}

std::time_t LocalSeconds(const CivilDateTime& t) {
    std::tm local{};
    // tm counts years from 1900 and months from 0: March 2005 is 105 and 2. The milliseconds are
    // left out here; SetLocalMTime adds them itself.
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // Negative lets mktime find out whether daylight saving time applies at that date.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

#ifdef _WIN32
namespace {

// The way back from TimespecOf, in steps of 100 ns: 123'456'789 ns become 1'234'567 ticks, and the
// last 89 ns are lost.
FILETIME FileTimeOf(const struct timespec& time) {
    const auto ticks = static_cast<std::uint64_t>(
        (static_cast<std::int64_t>(time.tv_sec) + kSecondsFrom1601) * 10'000'000 +
        time.tv_nsec / 100);
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

void SetFileTimes(const std::string& path, const FILETIME* accessed, const FILETIME* modified) {
    // Backup semantics let this open folders too, and the full sharing lets it work while another
    // handle is open.
    const HANDLE file = ::CreateFileW(PathOf(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    // A null pointer leaves that time as it is; SetLocalMTime relies on this for the access time.
    const BOOL set = ::SetFileTime(file, nullptr, accessed, modified);
    ::CloseHandle(file);
    if (!set) throw std::runtime_error("cannot set the time of " + path);
}

}  // namespace

void SetTimes(const std::string& path, const struct timespec& accessed,
              const struct timespec& modified) {
    const FILETIME a = FileTimeOf(accessed);
    const FILETIME m = FileTimeOf(modified);
    SetFileTimes(path, &a, &m);
}

void SetLocalMTime(const std::string& path, const CivilDateTime& t) {
    const FILETIME modified = FileTimeOf({LocalSeconds(t), t.millisecond * 1'000'000L});
    SetFileTimes(path, nullptr, &modified);
}

FileTimes StatTimes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(PathOf(path).c_str(), GetFileExInfoStandard, &data)) {
        throw std::runtime_error("cannot stat " + path);
    }
    return {TimespecOf(data.ftLastWriteTime), TimespecOf(data.ftLastAccessTime)};
}
#else
void SetLocalMTime(const std::string& path, const CivilDateTime& t) {
    // The access time comes first in this array. UTIME_OMIT keeps it, and the 0 beside it is
    // ignored.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {LocalSeconds(t), t.millisecond * 1'000'000L}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + path);
    }
}

void SetTimes(const std::string& path, const struct timespec& accessed,
              const struct timespec& modified) {
    const struct timespec times[2] = {accessed, modified};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the times of " + path);
    }
}

FileTimes StatTimes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    // FileTimes has the modified time first, the reverse of utimensat's order.
    return {st.st_mtim, st.st_atim};
}
#endif

std::string ReadAll(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    std::ostringstream content;
    // A file that didn't open has nothing to insert, so the result is "", the same as for an empty
    // file.
    content << in.rdbuf();
    return content.str();
}

}  // namespace solvane::testing
