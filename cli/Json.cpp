/*
 * Turns UTF-16 text into quoted UTF-8 strings and doubles into decimal numbers for JSON output.
 * JsonString walks the code units, and AppendCharacter tells it how many it used, so that a
 * surrogate pair is taken as one character.
 */
#include "cli/Json.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/Text.h"

namespace solvane {
namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Takes four bits at a time from the top, which gives four digits with leading zeros: 0x1F becomes
// 001f.
void AppendEscape(std::string& out, char16_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

// Appends the one character at text[i] (two code units for a surrogate pair) and returns
// how many code units it took.
std::size_t AppendCharacter(std::string& out, std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate at the end
    // of the text has no partner and is escaped further down.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
        return 2;
    }
    switch (c) {
        case u'"':
            out += "\\\"";
            return 1;
        case u'\\':
            out += "\\\\";
            return 1;
        case u'\b':
            out += "\\b";
            return 1;
        case u'\f':
            out += "\\f";
            return 1;
        case u'\n':
            out += "\\n";
            return 1;
        case u'\r':
            out += "\\r";
            return 1;
        case u'\t':
            out += "\\t";
            return 1;
        default:
            break;
    }
    // A lone surrogate has no valid UTF-8 form, and JSON forbids raw control characters.
    if (c < 0x20 || IsHighSurrogate(c) || IsLowSurrogate(c)) {
        AppendEscape(out, c);
    } else {
        AppendUtf8(out, c);
    }
    return 1;
}

}  // namespace

std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) i += AppendCharacter(out, text, i);
    out += '"';
    return out;
}

std::string JsonNumber(double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // to_chars always finds room.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

}  // namespace solvane
