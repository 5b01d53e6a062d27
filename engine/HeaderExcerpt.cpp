#include "engine/HeaderExcerpt.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/Text.h"
#include "files/os/Os.h"

namespace solvane {

std::u16string ExcerptFromBytes(std::string_view bytes) {
    // The rules work in place, so they get a copy of the bytes they may keep.
    std::array<char, kExcerptLimit> buffer;
    const std::size_t size = std::min(bytes.size(), kExcerptLimit);
    std::copy_n(bytes.data(), size, buffer.data());
    return DecodeWindows1252(KeepExcerptBytes(std::span<char>(buffer.data(), size)));
}

std::size_t ApplyExcerptRules(std::span<char> bytes) {
    bytes = bytes.first(std::min(bytes.size(), kExcerptLimit));
    std::size_t kept = 0;
    // A zero byte ends the text of its own chunk only: old mail stores pad or damage files
    // with zeros, and the header behind a damaged chunk is still worth reading.
    for (std::size_t start = 0; start < bytes.size(); start += kChunkSize) {
        const std::string_view chunk(bytes.data() + start,
                                     std::min(kChunkSize, bytes.size() - start));
        const std::size_t size = std::min(chunk.find('\0'), chunk.size());
        // The kept bytes end at or before `start`, so the move only overwrites bytes of this
        // chunk and of those before it, never a chunk still to be looked at.
        if (kept != start) std::memmove(bytes.data() + kept, bytes.data() + start, size);
        kept += size;
    }
    return kept;
}

std::string_view KeepExcerptBytes(std::span<char> bytes) {
    return std::string_view(bytes.data(), ApplyExcerptRules(bytes));
}

std::u16string Textdatei_AnfangsTeil_Einlesen(std::u16string_view path) {
    // The whole excerpt is read at once and then cut into chunks. A regular file returns every
    // byte asked for up to its end, so a read of 256 bytes at a time would have started its
    // chunks at the same offsets (0, 256, 512, ...) and yields the same text. The read
    // refuses FIFOs, devices and folders and never blocks.
    std::array<char, kExcerptLimit> buffer;  // only the bytes read are looked at
    const std::size_t filled = os::ReadFileStart(NarrowName(path), buffer, kMaxExcerptReads);
    return DecodeWindows1252(KeepExcerptBytes(std::span<char>(buffer.data(), filled)));
}

}  // namespace solvane
