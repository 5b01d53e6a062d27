#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and values above U+10FFFF count as invalid).
std::size_t ValidSequenceLength(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!IsContinuation(b)) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Writes the UTF-8 bytes of `cp` at `out` (room for 4) and returns the end of them.
char* PutUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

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
        text.append(bytes.begin(), bytes.end());
        return;
    }
    text.reserve(text.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t len = ValidSequenceLength(bytes, i, cp);
        if (len == 0) {
            text += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            i += 1;
            continue;
        }
        if (cp < 0x10000) {
            text += static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (cp >> 10));
            text += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i += len;
    }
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
    char* out = bytes.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0xD800 || c > 0xDFFF) {
            out = PutUtf8(out, c);
        } else if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            out = PutUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[++i] - 0xDC00u));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            *out++ = static_cast<char>(c - 0xDC00);  // an escaped byte of a non-UTF-8 name
        } else {
            *out++ = '?';  // a lone surrogate that stands for no byte: no file can carry it
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

std::u16string FromAscii(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

}  // namespace solvane
