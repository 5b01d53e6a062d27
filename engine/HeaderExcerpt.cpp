#include "engine/HeaderExcerpt.h"

#include <array>

#include "engine/Text.h"
#include "files/os/Os.h"

namespace solvane {
namespace {

// One read per full chunk plus one that finds the end of the file: 20 for 5000 bytes.
constexpr int kMaxReads = static_cast<int>(kExcerptLimit / kChunkSize) + 1;

}  // namespace

std::u16string ExcerptFromBytes(std::string_view bytes) {
    bytes = bytes.substr(0, kExcerptLimit);
    std::u16string excerpt;
    excerpt.reserve(bytes.size());
    // A zero byte ends the text of its own chunk only: old mail stores pad or damage files
    // with zeros, and the header behind a damaged chunk is still worth reading.
    for (std::size_t start = 0; start < bytes.size(); start += kChunkSize) {
        std::string_view chunk = bytes.substr(start, kChunkSize);
        chunk = chunk.substr(0, chunk.find('\0'));
        AppendWindows1252(excerpt, chunk);
    }
    return excerpt;
}

std::u16string Textdatei_AnfangsTeil_Einlesen(std::u16string_view path) {
    return ReadDatedExcerpt(NarrowName(path)).excerpt;
}

DatedExcerpt ReadDatedExcerpt(const std::string& narrowPath) {
    // The whole excerpt is read at once and then cut into chunks. A regular file returns every
    // byte asked for up to its end, so a read of 256 bytes at a time would have started its
    // chunks at the same offsets (0, 256, 512, ...) and yields the same text. The read
    // refuses FIFOs, devices and folders and never blocks.
    std::array<char, kExcerptLimit> buffer;  // only the bytes read are looked at
    const os::FileStart start = os::ReadFileStartAndLastWrite(narrowPath, buffer, kMaxReads);
    return {ExcerptFromBytes(std::string_view(buffer.data(), start.filled)), start.lastWrite};
}

}  // namespace solvane
