// UTF-8, the form of every path and text the programs hand to the system and back: the
// decoding and encoding of single characters, and the widening of a path to UTF-16 that
// keeps every byte. Pure text work, no system call; the engine's names and the Windows
// seam's paths both stand on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace solvane::os {

// Decodes the UTF-8 sequence at s[i] into `cp` and gives its length, or 0 when the bytes
// there are none: overlong forms and values past U+10FFFF never count, encoded surrogates
// only with `surrogates` (a Windows name may hold a lone one, which the seam writes in this
// form).
inline std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, char32_t& cp,
                                  bool surrogates) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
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
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF) return 0;
    if (!surrogates && cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return len;
}

// Writes the UTF-8 bytes of `cp` (at most U+10FFFF) at `out`, which has room for 4, and
// returns the end of them.
inline char* PutUtf8(char* out, char32_t cp) {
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

// Appends the UTF-16 form of `bytes` to `out` (a string of 16-bit characters): every
// valid sequence decoded, every byte that starts none as the lone surrogate U+DC80 + byte,
// so that writing the result back as UTF-8 gives the same bytes.
template <typename Wide>
void AppendUtf8AsUtf16(Wide& out, std::string_view bytes, bool surrogates) {
    using Unit = typename Wide::value_type;
    out.reserve(out.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t len = Utf8SequenceAt(bytes, i, cp, surrogates);
        if (len == 0) {
            out += static_cast<Unit>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            i += 1;
            continue;
        }
        if (cp < 0x10000) {
            out += static_cast<Unit>(cp);
        } else {
            cp -= 0x10000;
            out += static_cast<Unit>(0xD800 + (cp >> 10));
            out += static_cast<Unit>(0xDC00 + (cp & 0x3FF));
        }
        i += len;
    }
}

}  // namespace solvane::os
