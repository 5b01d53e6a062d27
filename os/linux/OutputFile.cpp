// Linux: the programs' own files, written, put in place, read back and removed.
#include "os/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/linux/Shared.h"

namespace solvane::os {
namespace {

// Replace has no O_TRUNC because Open empties the file itself after checking it. Append has no
// O_CREAT, so a missing file makes the open fail.
int OpenFlagsFor(OutputFile::Mode mode) {
    // With O_NONBLOCK, opening a FIFO that nobody reads fails at once instead of waiting for a
    // reader.
    const int common = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
        case OutputFile::Mode::New:
            // O_EXCL makes the open fail when the name exists already, even as a dangling link.
            return common | O_CREAT | O_EXCL;
        case OutputFile::Mode::Replace:
            return common | O_CREAT;
        case OutputFile::Mode::Append:
            return common | O_APPEND;
    }
    return common;
}

}  // namespace

bool OutputFile::Open(const std::string& path, Mode mode) {
    Close();
    if (Unusable(path)) return false;
    // A new file (a journal, which names a person's mails) is for its owner alone.
    const int fd = ::open(path.c_str(), OpenFlagsFor(mode), mode == Mode::New ? 0600 : 0644);
    if (fd < 0) return false;
    // Only a regular file: a FIFO or a device under the name is left as it is. Emptied only
    // now, so that nothing else is ever truncated.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (mode == Mode::Replace && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    // From here handle_ owns the descriptor; until now each failing path had to close it by hand.
    handle_.reset(fd);
    return true;
}

// A write may take fewer bytes than offered: of 10 bytes it takes 6, and the next round offers the
// last 4. On failure the bytes already written stay in the file.
bool OutputFile::Write(std::string_view bytes) const {
    if (!handle_.valid()) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(DescriptorOf(handle_.get()), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new or renamed name survives a crash only once its folder is synced too. "a/b" syncs "a/", "b"
// syncs ".". Failure isn't reported.
void SyncFolderEntry(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) (void)::fsync(fd.get());
}

bool MayReplace(const std::string& path) {
    if (Unusable(path)) return false;
    struct stat st {};
    // lstat looks at a link itself, as rename replaces the link and not its target. A name that
    // doesn't exist yet is free to take.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

// Fails when the two paths lie on different file systems, since rename doesn't copy.
bool RenameOver(const std::string& from, const std::string& to) {
    return !Unusable(from) && !Unusable(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool OutputFile::Sync() const {
    return handle_.valid() && ::fsync(DescriptorOf(handle_.get())) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    if (Unusable(path)) return std::nullopt;
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    // Reads until a read returns 0 rather than trusting st_size, so a file that grows meanwhile is
    // read to its end. An error midway drops the text gathered so far.
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool RemoveFile(const std::string& path) {
    return !Unusable(path) && ::unlink(path.c_str()) == 0;
}

}  // namespace solvane::os
