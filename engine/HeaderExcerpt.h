// The start of a mail file as text: all the date engine ever sees of a mail.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace solvane {

inline constexpr std::size_t kExcerptLimit = 5000;  // bytes read at most
inline constexpr std::size_t kChunkSize = 256;      // a zero byte drops the rest of its chunk
// Reads at most: one per full chunk plus one that finds the end of the file, 20 for 5000
// bytes.
inline constexpr int kMaxExcerptReads = static_cast<int>(kExcerptLimit / kChunkSize) + 1;

// Turns the first bytes of a file (at most kExcerptLimit) into the excerpt: each 256-byte
// chunk, counted from the start of the file, contributes its bytes up to its first zero byte,
// decoded as Windows-1252. Line ends stay as they are.
[[nodiscard]] std::u16string ExcerptFromBytes(std::string_view bytes);

// The same rules on the bytes themselves, in place and without allocating: keeps at most
// kExcerptLimit bytes, drops each chunk's bytes from its first zero byte on and moves the
// rest together to the front. Returns how many bytes were kept; decoded as Windows-1252
// (DecodeWindows1252), those are exactly ExcerptFromBytes of the bytes as they were. A pass
// that reads many mails keeps its excerpt as bytes this way and decodes only the date line.
[[nodiscard]] std::size_t ApplyExcerptRules(std::span<char> bytes);

// ApplyExcerptRules on `bytes`, giving the kept bytes themselves.
[[nodiscard]] std::string_view KeepExcerptBytes(std::span<char> bytes);

// Reads the header excerpt of the mail file at `path`: its first 5000 bytes as above. Empty
// when the file is empty, missing, unreadable, or not a regular file (a FIFO or device named
// like a mail file is never read and can't hang the caller). Never reports an error.
[[nodiscard]] std::u16string Textdatei_AnfangsTeil_Einlesen(std::u16string_view path);

}  // namespace solvane
