#include "engine/HeaderExcerpt.h"

#include <algorithm>
#include <cstring>

#include "os/File.h"

namespace solvane {
namespace {

// Reads at most: one per full chunk plus one that finds the end of the file, 20 for 5000
// bytes, as reading chunk by chunk would take.
constexpr int kMaxExcerptReads = static_cast<int>(kExcerptLimit / kChunkSize) + 1;

}  // namespace

std::string_view KeepExcerptBytes(std::span<char> bytes) {
    bytes = bytes.first(std::min(bytes.size(), kExcerptLimit));
    // Most mails hold no zero byte at all, and then every byte is kept.
    if (std::string_view(bytes.data(), bytes.size()).find('\0') == std::string_view::npos) {
        return std::string_view(bytes.data(), bytes.size());
    }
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
    return std::string_view(bytes.data(), kept);
}

std::string_view Textdatei_AnfangsTeil_Einlesen(const os::File& file, ExcerptBuffer& buffer) {
    // The whole excerpt is read at once and then cut into chunks. A regular file returns
    // every byte asked for up to its end, so reading 256 bytes at a time would have started
    // the chunks at the same offsets (0, 256, 512, ...) and kept the same bytes.
    const std::size_t filled = file.Read(buffer, kMaxExcerptReads);
    return KeepExcerptBytes(std::span<char>(buffer.data(), filled));
}

}  // namespace solvane
