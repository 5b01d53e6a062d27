#include "base/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/Utf8.h"

namespace solvane {
namespace {

// Windows-1252 characters for the bytes 0x80..0x9F; undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t DecodeByte(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80u];
    return byte;
}

// Every byte's character, so that decoding an excerpt is one look-up per byte.
constexpr std::array<char16_t, 256> kDecodeTable = [] {
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = DecodeByte(static_cast<unsigned char>(b));
    return table;
}();

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, PutUtf8(bytes, cp));
}

void AppendWindows1252(std::u16string& text, std::string_view bytes) {
    const std::size_t start = text.size();
    text.resize(start + bytes.size());
    std::transform(bytes.begin(), bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(start),
                   [](char byte) { return kDecodeTable[static_cast<unsigned char>(byte)]; });
}

void AppendWidenedName(std::u16string& text, std::string_view bytes) {
    // Nearly every name is plain ASCII, which needs no decoding.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Not append(first, last): from bytes, that builds a string of its own first.
        const std::size_t start = text.size();
        text.resize(start + bytes.size());
        std::copy(bytes.begin(), bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(start));
        return;
    }
    AppendUtf8AsUtf16(text, bytes, /*surrogates=*/false, StrayByte::Escaped);
}

std::u16string WidenName(std::string_view bytes) {
    std::u16string text;
    AppendWidenedName(text, bytes);
    return text;
}

std::string NarrowName(std::u16string_view text) {
    std::string bytes;
    NarrowNameInto(bytes, text);
    return bytes;
}

void NarrowNameInto(std::string& bytes, std::u16string_view text) {
    // Nearly every path is plain ASCII, which stays as it is byte for byte.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        bytes.assign(text.begin(), text.end());
        return;
    }
    // Otherwise the bytes are written into room for the longest outcome (3 bytes for one
    // code unit) and cut to size: names with an umlaut in every folder are common enough.
    bytes.resize(text.size() * 3);
    const char* end = PutUtf8Of(bytes.data(), text, LoneSurrogate::Byte);
    bytes.resize(static_cast<std::size_t>(end - bytes.data()));
}

std::u16string FromAscii(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

}  // namespace solvane
