// What the Linux sources of the seam share: the paths no call takes, where a name is looked
// up, a file's identity from stat, and a descriptor closed when it goes. For os/linux/ alone.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "os/FileId.h"
#include "os/Handle.h"

namespace solvane::os {

// The system takes a path up to its first NUL, so "a.eml\0junk" would name a.eml: such a
// path (a typed line, say) names no file at all. Nor does the empty one.
inline bool Unusable(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

// Where a file is looked up: a name in an open folder, or a whole path (folder AT_FDCWD).
struct Location {
    int folder = AT_FDCWD;
    const char* name = "";
};

// Looks the file up (links followed) without opening it.
inline bool StatAt(Location at, struct stat& st) {
    return ::fstatat(at.folder, at.name, &st, 0) == 0;
}

inline bool StatPath(const std::string& path, struct stat& st) {
    return !Unusable(path) && StatAt(Location{AT_FDCWD, path.c_str()}, st);
}

inline FileId IdOf(const struct stat& st) {
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

inline int DescriptorOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

struct DescriptorTraits {
    using Value = int;
    static constexpr int None() noexcept { return -1; }
    static constexpr bool Valid(int fd) noexcept { return fd >= 0; }
    static void Close(int fd) noexcept { ::close(fd); }
};

// A descriptor closed when it goes.
using Descriptor = UniqueHandle<DescriptorTraits>;

}  // namespace solvane::os
