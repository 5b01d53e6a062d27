/*
 * Makes the FIFOs, sockets, links, modes and time zones the tests need, with one set of bodies for
 * Windows and one for POSIX behind the same signatures. A maker or mode call that fails throws
 * std::runtime_error, so a missing fixture can't pass for a result of the program. ScopedTimeZone
 * changes the environment of the whole process, so its objects must be nested and not overlap
 * between threads.
 */
#include "tests/support/Fixtures.h"

// FIFOs, Unix sockets and permission bits are POSIX's; Windows has the read-only attribute
// and symbolic links (which need a privilege there, and which Wine doesn't have).
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace solvane::testing {

CivilDateTime At(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return CivilDateTime{year, month, day, hour, minute, second, millisecond};
}

#ifdef _WIN32
bool CanMakeFifos() {
    return false;
}

void MakeFifo(const std::string& path) {
    throw std::runtime_error("no FIFOs on Windows: " + path);
}

void MakeSocket(const std::string& path) {
    throw std::runtime_error("no Unix sockets on Windows: " + path);
}

void MakeLink(const std::string& target, const std::string& link) {
    // Relative targets count from the link's folder, as on POSIX.
    const std::filesystem::path linkPath = PathOf(link);
    std::filesystem::path targetPath = PathOf(target);
    // Used only for the directory test below: target b of link /t/a/l is looked up as /t/a/b,
    // while the link itself stores the target as given.
    const std::filesystem::path resolved =
        targetPath.is_absolute() ? targetPath : linkPath.parent_path() / targetPath;
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    std::error_code ec;
    // Windows fixes at creation whether a link is to a folder or to a file; a target that isn't
    // there gives false and so a file link.
    if (std::filesystem::is_directory(resolved, ec)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    // Wine answers success without making a link: only a link that is there counts.
    if (!::CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(), flags) ||
        ::GetFileAttributesW(linkPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        throw std::runtime_error("symlink " + link);
    }
}

bool CanMakeLinks() {
    // Tried once with a real link, and the answer is kept for the rest of the process.
    static const bool can = [] {
        const TempDir dir;
        try {
            MakeLink(dir.Write("target", "x"), dir / "link");
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }();
    return can;
}

// 0444 has no write bit and sets the attribute; 0200 has one and clears it.
void ChangeMode(const std::string& path, mode_t mode) {
    // Windows keeps one bit of these: the read-only attribute, set when no one may write.
    const int flags = (mode & 0222) != 0 ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    if (::_wchmod(PathOf(path).c_str(), flags) != 0) throw std::runtime_error("chmod " + path);
}

mode_t ModeOf(const std::string& path) {
    struct _stat64 st {};
    if (::_wstat64(PathOf(path).c_str(), &st) != 0) throw std::runtime_error("stat " + path);
    return static_cast<mode_t>(st.st_mode & 0777);
}

ScopedTimeZone::ScopedTimeZone(const std::string& tz) {
    // Copied, as the pointer may not outlive the change below; old_ stays empty when TZ wasn't
    // set.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::_putenv_s("TZ", tz.c_str());
    ::_tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    ::_putenv_s("TZ", old_ ? old_->c_str() : "");
    ::_tzset();
}
#else
bool CanMakeFifos() {
    return true;
}

bool CanMakeLinks() {
    return true;
}

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
}

void MakeLink(const std::string& target, const std::string& link) {
    if (::symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink " + link);
}

void MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its ending zero, which the copy below includes: a field of 108
    // bytes takes 107 characters.
    if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    // The outcome is kept so that the descriptor is closed before a failure throws.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::close(fd);  // the socket file stays behind, which is all the tests need
    if (bound != 0) throw std::runtime_error("bind " + path);
}

void ChangeMode(const std::string& path, mode_t mode) {
    if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat " + path);
    return st.st_mode & 07777;
}

ScopedTimeZone::ScopedTimeZone(const std::string& tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz.c_str(), 1);
    ::tzset();
}

// A TZ that was set but empty is put back as empty, unlike one that was not set, which is removed.
ScopedTimeZone::~ScopedTimeZone() {
    if (old_) {
        ::setenv("TZ", old_->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

#endif

}  // namespace solvane::testing
