// Linux: the journals' and the settings' folders, checked as the user's alone, and the
// user's own files in them.
#include "os/OwnFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "os/Folders.h"
#include "os/linux/Shared.h"

namespace solvane::os {
namespace {

// The folder an XDG variable names (absolute only), else `fallback` below $HOME, with `rest`
// behind it; empty without either.
std::string XdgFolder(const char* variable, std::string_view fallback, std::string_view rest) {
    const char* base = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe)
    std::string folder;
    if (base != nullptr && base[0] == '/') {
        folder = base;
    } else {
        const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
        if (home == nullptr || home[0] != '/') return {};
        folder = std::string(home) + std::string(fallback);
    }
    // back() needs a folder that isn't empty; both branches guarantee a leading slash.
    if (folder.back() != '/') folder += '/';
    return folder + std::string(rest);
}

// Stops at one character, so "/" stays "/" while "/a//" becomes "/a".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder at `path` is the user's alone (see MakeOwnFolder).
bool UsersAlone(const std::string& path) {
    const uid_t user = ::geteuid();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    // A link counts only when the user or root owns it. stat then overwrites st with the link's
    // target, so the checks below judge the folder itself; a dangling link fails here.
    if (S_ISLNK(st.st_mode) &&
        ((st.st_uid != user && st.st_uid != 0) || ::stat(path.c_str(), &st) != 0)) {
        return false;
    }
    // Root's folders pass too, since the way down may lead through them. Mode 0755 passes, 0775
    // doesn't: its group could swap names inside.
    return S_ISDIR(st.st_mode) && (st.st_uid == user || st.st_uid == 0) &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The open `fd` is a regular file of the user's own.
bool OwnRegularFile(int fd) {
    // Asks the open descriptor, not the path, so the file checked is the file then read or
    // written. Unlike for folders, root's ownership isn't enough unless the user is root.
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

std::string JournalFolder() {
    return XdgFolder("XDG_STATE_HOME", "/.local/state", "solvane/journals/");
}

std::string SettingsFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config", "solvane/");
}

// Cuts off what JournalFolder added below the base: with HOME=/home/u and no XDG_STATE_HOME,
// "/home/u/.local/state/solvane/journals/" gives "/home/u/".
std::string JournalRoot() {
    const std::string folder = JournalFolder();
    const char* state = std::getenv("XDG_STATE_HOME");  // NOLINT(concurrency-mt-unsafe)
    // This test must stay the same as the one in XdgFolder, or the wrong length is cut off.
    const std::string_view below = state != nullptr && state[0] == '/'
                                       ? "solvane/journals/"
                                       : ".local/state/solvane/journals/";
    // An empty journal folder is shorter than the suffix; the comparison keeps the subtraction
    // from wrapping around.
    return folder.size() > below.size() ? folder.substr(0, folder.size() - below.size())
                                        : std::string();
}

// Walks from root down to folder, making and checking one level at a time. For "/home/u" and
// "/home/u/a/b" it checks "/home/u", "/home/u/a", then "/home/u/a/b". At the first level that
// fails, refused names it and nothing deeper is made.
OwnFolder MakeOwnFolder(const std::string& root, const std::string& folder) {
    OwnFolder result;
    if (Unusable(root) || Unusable(folder)) return result;
    const std::string target = WithoutTrailingSlashes(folder);
    std::string current = WithoutTrailingSlashes(root);
    // The added slash keeps "/home/u2" from counting as below "/home/u". A folder outside root
    // becomes its own start, and only it is checked.
    if (target != current && !target.starts_with(current == "/" ? current : current + '/')) {
        current = target;
    }
    // When the start can't be made, refused stays empty and made stays false.
    if (!IsFolder(current) && !MakeFolders(current)) return result;
    for (std::size_t at = current.size();;) {
        if (!UsersAlone(current)) {
            result.refused = current;
            return result;
        }
        if (at >= target.size()) break;
        // The search starts behind the current separator, and the last level ends at the target's
        // size. The mkdir result can be ignored: the next round's UsersAlone fails if the folder
        // isn't there.
        at = std::min(target.find('/', at + 1), target.size());
        current = target.substr(0, at);
        (void)::mkdir(current.c_str(), 0700);
    }
    result.made = true;
    return result;
}

// A file longer than `most` is cut to its first `most` bytes without a sign of it. O_NOFOLLOW
// refuses a link as the last part of the path.
std::optional<std::string> ReadOwnFile(const std::string& path, std::size_t most) {
    if (Unusable(path)) return std::nullopt;
    const Descriptor fd(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!OwnRegularFile(fd.get())) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    while (text.size() < most) {
        // Asks for no more than is still allowed, so text never grows past `most`.
        const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, most - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Keeps the first `keep` bytes and puts `bytes` behind them: 100 bytes with keep 80 and 30 new
// ones end as 110. The cut comes first, so a failed write leaves the file shortened, perhaps with
// part of the new tail.
bool RewriteOwnFileTail(const std::string& path, std::size_t keep, std::string_view bytes) {
    if (Unusable(path)) return false;
    const Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    // A file shorter than `keep` is refused, because ftruncate would lengthen it with zero bytes.
    if (!OwnRegularFile(fd.get()) || ::fstat(fd.get(), &st) != 0 ||
        static_cast<std::size_t>(st.st_size) < keep ||
        ::ftruncate(fd.get(), static_cast<off_t>(keep)) != 0) {
        return false;
    }
    auto at = static_cast<off_t>(keep);
    while (!bytes.empty()) {
        // The descriptor's own offset is still 0 after the open, so each write names its position.
        const ssize_t n = ::pwrite(fd.get(), bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return ::fsync(fd.get()) == 0;
}

bool RemoveOwnFile(const std::string& path) {
    // The journals' folder is the user's alone: nobody else swaps the name meanwhile.
    struct stat st {};
    // lstat doesn't follow a link, so a link under the name is refused, not removed.
    return !Unusable(path) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid() && ::unlink(path.c_str()) == 0;
}

}  // namespace solvane::os
