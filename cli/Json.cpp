#include "cli/Json.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/Text.h"
#include "base/Utf8.h"

namespace solvane {
namespace {

void AppendEscape(std::string& out, char32_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

// Appends the character `cp` (`lone`: a lone surrogate, which only an escape can write).
void AppendCharacter(std::string& out, char32_t cp, bool lone) {
    switch (cp) {
        case U'"':
            out += "\\\"";
            return;
        case U'\\':
            out += "\\\\";
            return;
        case U'\b':
            out += "\\b";
            return;
        case U'\f':
            out += "\\f";
            return;
        case U'\n':
            out += "\\n";
            return;
        case U'\r':
            out += "\\r";
            return;
        case U'\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (cp < 0x20 || lone) {
        AppendEscape(out, cp);
    } else {
        AppendUtf8(out, cp);
    }
}

}  // namespace

std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool lone = false;
        // Advances by the units consumed, so a surrogate pair is read as one character.
        i += CodePointAt(text, i, cp, lone);
        AppendCharacter(out, cp, lone);
    }
    out += '"';
    return out;
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    std::array<char, 32> buffer{};
    // The shortest form of a double fits in 32 characters. No terminator is written, so
    // `result.ptr` marks the end.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

}  // namespace solvane
