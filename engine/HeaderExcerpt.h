// The start of a mail file: all the date engine ever sees of a mail.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "os/File.h"

namespace solvane {

inline constexpr std::size_t kExcerptLimit = 5000;  // bytes read at most
inline constexpr std::size_t kChunkSize = 256;      // a zero byte drops the rest of its chunk

// Room for one excerpt's bytes.
using ExcerptBuffer = std::array<char, kExcerptLimit>;

// Reads the header excerpt of the open mail file `file` into `buffer` and returns its bytes:
// the file's first 5000 bytes, of which each 256-byte chunk, counted from the start of the
// file, keeps its bytes up to its first zero byte. Line ends stay as they are. Each byte
// stands for one character of Windows-1252 (AppendWindows1252), the code page in which
// old Western mail archives were written. Empty when the file is empty or not open (it
// was missing, unreadable or not a regular file). Never reports an error.
[[nodiscard]] std::string_view Textdatei_AnfangsTeil_Einlesen(const os::File& file,
                                                              ExcerptBuffer& buffer);

// The chunk rules on `bytes`, the start of a file as read: keeps at most kExcerptLimit
// bytes, drops each chunk's bytes from its first zero byte on and moves the rest together to
// the front, in place. Returns the kept bytes.
[[nodiscard]] std::string_view KeepExcerptBytes(std::span<char> bytes);

}  // namespace solvane
