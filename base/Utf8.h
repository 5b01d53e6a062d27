// UTF-8, the form of every path and text the programs hand to the system and back: the
// decoding and encoding of single characters, the widening of a path to UTF-16 that keeps
// every byte, and the one walk from UTF-16 back to UTF-8, in which each caller says what a
// lone surrogate becomes. Pure text work, no system call; the names, the Windows seam's
// paths, the report and the JSON output all stand on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace solvane {

// Decodes the UTF-8 sequence at s[i] into `cp` and gives its length, or 0 when the bytes
// there are none: overlong forms and values past U+10FFFF never count, encoded surrogates
// only with `surrogates` (a Windows name may hold a lone one, which LoneSurrogate::Encoded
// writes in this form).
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

// What a byte that starts no UTF-8 sequence becomes in UTF-16.
enum class StrayByte {
    // The lone surrogate U+DC80 + byte, so that writing the result back as UTF-8
    // (LoneSurrogate::Byte, or ::Encoded after `surrogates`) gives the same bytes: a name.
    Escaped,
    // U+FFFD: a message, which has only to be read.
    Replaced,
};

// Appends the UTF-16 form of `bytes` to `out` (a string of 16-bit characters): every
// valid sequence decoded (encoded surrogates only with `surrogates`, see Utf8SequenceAt),
// every byte that starts none as `stray` says.
template <typename Wide>
void AppendUtf8AsUtf16(Wide& out, std::string_view bytes, bool surrogates, StrayByte stray) {
    using Unit = typename Wide::value_type;
    out.reserve(out.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t len = Utf8SequenceAt(bytes, i, cp, surrogates);
        if (len == 0) {
            out += static_cast<Unit>(stray == StrayByte::Escaped
                                         ? 0xDC00 + static_cast<unsigned char>(bytes[i])
                                         : 0xFFFD);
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

// What a lone surrogate (one without its partner) becomes when UTF-16 is written as UTF-8.
enum class LoneSurrogate {
    // U+DC80..U+DCFF the byte it stands for (see WidenName), any other '?', which no file
    // name can hold: the bytes of a name on Linux.
    Byte,
    // The three bytes of its value, as though it were a character, which
    // AppendUtf8AsUtf16 with `surrogates` reads back as the same unit: a Windows name.
    Encoded,
    // U+FFFD, so that the text stays valid UTF-8: text for other programs to read.
    Replaced,
};

// Decodes the character at text[i] of the UTF-16 `text` (of char16_t, or of a 16-bit
// wchar_t) into `cp` and gives how many code units it took: a surrogate pair the code point
// it encodes (2), every other unit itself (1). `lone` tells whether `cp` is a lone surrogate.
// The one step every walk from UTF-16 takes.
template <typename Unit>
inline std::size_t CodePointAt(std::basic_string_view<Unit> text, std::size_t i, char32_t& cp,
                               bool& lone) {
    const auto c = static_cast<char32_t>(text[i]);
    lone = false;
    cp = c;
    if (c < 0xD800 || c > 0xDFFF) return 1;
    if (c <= 0xDBFF && i + 1 < text.size()) {
        const auto next = static_cast<char32_t>(text[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
            cp = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            return 2;
        }
    }
    lone = true;
    return 1;
}

// Writes the UTF-8 form of `text` at `out`, which has room for 3 bytes per code unit, and
// returns the end of it; a lone surrogate as `lone` says.
template <typename Unit>
char* PutUtf8Of(char* out, std::basic_string_view<Unit> text, LoneSurrogate lone) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool isLone = false;
        i += CodePointAt(text, i, cp, isLone);
        if (!isLone || lone == LoneSurrogate::Encoded) {
            out = PutUtf8(out, cp);
        } else if (lone == LoneSurrogate::Replaced) {
            out = PutUtf8(out, 0xFFFD);
        } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
            *out++ = static_cast<char>(cp - 0xDC00);  // an escaped byte of a non-UTF-8 name
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// Appends the UTF-8 form of `text` to `out`, a lone surrogate as `lone` says.
template <typename Unit>
void AppendUtf8Of(std::string& out, std::basic_string_view<Unit> text, LoneSurrogate lone) {
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size());
    const char* end = PutUtf8Of(out.data() + start, text, lone);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace solvane
