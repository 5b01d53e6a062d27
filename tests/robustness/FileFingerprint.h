// What a test needs to prove that the core changed nothing but the dates it says it set:
// everything about a directory entry except its times, and its times on their own.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace solvane::testing {

// Type, permissions, size and content of an entry (links themselves, not their targets).
// The content of a regular file is hashed over its data extents only, so a sparse file of
// gigabytes costs what its few written blocks cost, and a write into a hole still shows.
struct ContentFingerprint {
    mode_t mode = 0;
    std::int64_t size = 0;
    std::uint64_t contentHash = 0;  // regular files only
    std::string linkTarget;         // links only
    friend bool operator==(const ContentFingerprint&, const ContentFingerprint&) = default;
};

// Last-write and last-access times of an entry (links themselves, not their targets).
struct EntryTimes {
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    std::int64_t accessedSeconds = 0;
    long accessedNanoseconds = 0;
    friend bool operator==(const EntryTimes&, const EntryTimes&) = default;
};

// Both throw std::runtime_error when the entry can't be examined.
[[nodiscard]] ContentFingerprint FingerprintOf(const std::string& path);
[[nodiscard]] EntryTimes TimesOf(const std::string& path);

std::ostream& operator<<(std::ostream& out, const ContentFingerprint& print);
std::ostream& operator<<(std::ostream& out, const EntryTimes& times);

}  // namespace solvane::testing
