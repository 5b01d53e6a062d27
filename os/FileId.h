// The identity of a file or folder, which no renaming changes: what tells whether two names
// lead to one file, and whether a folder was seen before.
#pragma once

#include <cstdint>

namespace solvane::os {

// Identity of a file or folder: device (volume serial number) and inode (file index).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

}  // namespace solvane::os
