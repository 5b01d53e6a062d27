/*
 * Walks folder trees and reads the start of mail files by direct system calls. FloorWalk only
 * counts names and goes down by descriptors, while ListMailPaths builds the sorted paths that
 * FloorCheck and FloorRestore take. Those two share one loop over the paths and differ only in
 * whether a date is set. A folder or file that can't be opened adds nothing to the result and
 * raises no error.
 */
#include "bench/Floors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace solvane::bench {
namespace {

// Without this test a walk would enter the folder itself and its parent again and again. A name
// such as "..a" is not caught.
bool IsDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's kind from the listing, with one fstatat where the file system doesn't say.
unsigned char KindOf(int dirFd, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return entry->d_type;
    struct stat st {};
    // Flag 0 follows a link, so a linked folder is walked and a linked file counted; a link
    // without a target ends as DT_UNKNOWN and is passed over.
    if (::fstatat(dirFd, entry->d_name, &st, 0) != 0) return DT_UNKNOWN;
    if (S_ISDIR(st.st_mode)) return DT_DIR;
    return S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Takes ownership of `fd`, an open folder.
std::size_t WalkFolder(int fd) {
    // On success the stream owns `fd`, and closedir closes it; until then `fd` still serves for
    // fstatat and openat. On failure it has to be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return 0;
    }
    std::size_t found = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDots(entry->d_name)) continue;
        const unsigned char kind = KindOf(fd, entry);
        if (kind == DT_REG) {
            found += IsMailName(entry->d_name) ? 1u : 0u;
        } else if (kind == DT_DIR) {
            // Opening relative to the parent needs no path. The parent stays open meanwhile, so
            // one descriptor is in use per level.
            const int child = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0) found += WalkFolder(child);
        }
    }
    ::closedir(dir);
    return found;
}

constexpr std::size_t kExcerptBytes = 5000;

// stat, open, read, close; -1 when the file can't be opened.
long ReadStart(const std::string& path, std::array<char, kExcerptBytes>& buffer, int& fd) {
    // `fd` is untouched when stat fails, so the caller must preset it to -1. After a successful
    // open the caller closes it, even if the read returned -1.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    return static_cast<long>(::read(fd, buffer.data(), buffer.size()));
}

// The folder is closed before the descent, so only one is open at a time. Names sort by bytes:
// "B.eml" comes before "a.eml".
void ListInto(const std::string& folder, std::vector<std::string>& paths) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDots(entry->d_name)) continue;
        const unsigned char kind = KindOf(::dirfd(dir), entry);
        if (kind == DT_REG && IsMailName(entry->d_name)) files.emplace_back(entry->d_name);
        if (kind == DT_DIR) folders.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : files) paths.push_back(folder + "/" + name);
    for (const std::string& name : folders) ListInto(folder + "/" + name, paths);
}

}  // namespace

// Compares the last four bytes: "a.EML" and ".eml" itself match, "a.emlx" doesn't. Only the name's
// letters are lowered, so kSuffix must stay in lower case.
bool IsMailName(std::string_view name) {
    constexpr std::string_view kSuffix = ".eml";
    if (name.size() < kSuffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

std::size_t FloorWalk(const std::string& root) {
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : WalkFolder(fd);
}

namespace {

// One floor's work on one file: stat, open, read, (futimens,) close. Returns the bytes read
// and one more for a date set.
std::size_t FloorFile(const std::string& path, std::array<char, kExcerptBytes>& buffer,
                      const struct timespec* times) {
    int fd = -1;
    const long n = ReadStart(path, buffer, fd);
    std::size_t total = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (fd >= 0) {
        // The added one makes the result depend on futimens too: a file of 3000 bytes yields 3001.
        if (times != nullptr && ::futimens(fd, times) == 0) ++total;
        ::close(fd);
    }
    return total;
}

// The work on every path, by `threads` threads that each take the next path not yet taken.
std::size_t FloorFiles(const std::vector<std::string>& paths, int threads,
                       const struct timespec* times) {
    // The atomic increment hands each index to one thread, without a lock. It runs past the end,
    // once per thread, which the loop condition absorbs.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    const auto work = [&] {
        // Buffer and sum belong to one thread; only the final sum touches the shared total.
        std::array<char, kExcerptBytes> buffer{};
        std::size_t sum = 0;
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            sum += FloorFile(paths[i], buffer, times);
        }
        total += sum;
    };
    // One thread or fewer means the calling thread does the work, with no cost for starting
    // another.
    if (threads <= 1) {
        work();
        return total;
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    // The workers refer to local variables of this function, so they must end before it returns.
    for (std::thread& worker : workers) worker.join();
    return total;
}

}  // namespace

std::size_t FloorCheck(const std::vector<std::string>& paths, int threads) {
    return FloorFiles(paths, threads, nullptr);
}

std::size_t FloorRestore(const std::vector<std::string>& paths, std::int64_t seconds, int threads) {
    // The first entry is the access time, left as it is; the second is the modification date.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return FloorFiles(paths, threads, times);
}

std::vector<std::string> ListMailPaths(const std::string& root) {
    std::vector<std::string> paths;
    ListInto(root, paths);
    return paths;
}

}  // namespace solvane::bench
