/*
 * Records the state of a file system entry so that tests can compare it before and after some
 * work. Content and times are taken separately, by FingerprintOf and TimesOf, so either can be
 * compared without the other. Both start from lstat, so a symbolic link is described itself and
 * not the file it points to.
 */
#include "tests/robustness/FileFingerprint.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace solvane::testing {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// FNV-1a: XOR first, then multiply, wrapping at 64 bits. The hash is carried on from call to call,
// so the order of the calls counts.
void Mix(std::uint64_t& hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * kFnvPrime;
    }
}

struct stat LstatOrThrow(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("cannot lstat " + path);
    return st;
}

void HashRange(int fd, off_t from, off_t to, std::uint64_t& hash) {
    std::array<char, 65536> buffer{};
    // The start offset goes into the hash too, so the same bytes at 0 and at 4096 give different
    // results.
    Mix(hash, &from, sizeof from);
    while (from < to) {
        const auto want =
            static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(buffer.size())));
        const ssize_t got = ::pread(fd, buffer.data(), want, from);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 bytes means that the file ended before `to`; without the throw the loop
        // would never finish.
        if (got <= 0) throw std::runtime_error("cannot read a data extent");
        Mix(hash, buffer.data(), static_cast<std::size_t>(got));
        from += got;
    }
}

// Reads the file without touching its access time where the kernel allows it, so that the
// fingerprint can be taken at any moment of a test.
std::uint64_t HashDataExtents(const std::string& path, off_t size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    // Linux refuses O_NOATIME with EPERM to a caller who neither owns the file nor has the
    // privilege for it. The plain open may then change the access time.
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::uint64_t hash = kFnvOffset;
    off_t offset = 0;
    while (offset < size) {
        const off_t data = ::lseek(fd, offset, SEEK_DATA);
        if (data < 0) break;  // only a hole is left
        // With 12288 bytes and data only from 4096 to 8192, just that range is hashed. A hole and
        // stored zeros therefore give different hashes, although they read the same.
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        HashRange(fd, data, hole, hash);
        offset = hole;
    }
    ::close(fd);
    return hash;
}

}  // namespace

ContentFingerprint FingerprintOf(const std::string& path) {
    const struct stat st = LstatOrThrow(path);
    ContentFingerprint print;
    print.mode = st.st_mode;
    print.size = st.st_size;
    // Other kinds of entry are never opened; opening a FIFO for reading, for one, would block
    // until a writer came.
    if (S_ISREG(st.st_mode)) print.contentHash = HashDataExtents(path, st.st_size);
    if (S_ISLNK(st.st_mode)) {
        std::array<char, 4096> target{};
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw std::runtime_error("cannot read the link " + path);
        // readlink adds no terminating null, so the length comes from its result.
        print.linkTarget.assign(target.data(), static_cast<std::size_t>(n));
    }
    return print;
}

EntryTimes TimesOf(const std::string& path) {
    const struct stat st = LstatOrThrow(path);
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_atim.tv_sec, st.st_atim.tv_nsec};
}

std::ostream& operator<<(std::ostream& out, const ContentFingerprint& print) {
    // Octal shows the permissions in their usual form: a regular file with 644 prints as 100644.
    return out << "{mode " << std::oct << print.mode << std::dec << ", size " << print.size
               << ", hash " << std::hex << print.contentHash << std::dec << ", link '"
               << print.linkTarget << "'}";
}

std::ostream& operator<<(std::ostream& out, const EntryTimes& times) {
    return out << "{modified " << times.modifiedSeconds << "." << times.modifiedNanoseconds
               << ", accessed " << times.accessedSeconds << "." << times.accessedNanoseconds << "}";
}

}  // namespace solvane::testing
