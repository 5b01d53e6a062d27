// Conversions between the byte strings of mail files and file names and the UTF-16 text
// the program works in.
#pragma once

#include <string>
#include <string_view>

namespace solvane {

// Appends `bytes` decoded as Windows-1252, one character per byte: the code page in which
// old Western mail archives were written. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same value, so every byte
// maps to exactly one character and back.
void AppendWindows1252(std::u16string& text, std::string_view bytes);

// File names are UTF-8 on the systems we run on, but old archives copied from elsewhere
// hold names in Latin-1 and other legacy encodings. WidenName decodes valid UTF-8 and turns
// every byte that isn't part of a valid sequence into the lone surrogate U+DC80 + byte;
// NarrowName writes those surrogates back as the original bytes. So
// NarrowName(WidenName(name)) == name for every name, and a path shown in a list leads back
// to the same file.
[[nodiscard]] std::u16string WidenName(std::string_view bytes);
// WidenName appended to `text`.
void AppendWidenedName(std::u16string& text, std::string_view bytes);
[[nodiscard]] std::string NarrowName(std::u16string_view text);
// NarrowName into `bytes`, whose room is used again: for a pass that narrows one path per
// file.
void NarrowNameInto(std::string& bytes, std::u16string_view text);

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Upper-cases an ASCII letter and leaves every other character alone: the case folding of
// the mail header patterns and the file-name mask, which only ever compare ASCII letters.
[[nodiscard]] constexpr char16_t FoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Plain conversions for program texts and numbers (ASCII in, ASCII out).
[[nodiscard]] std::u16string FromAscii(std::string_view ascii);

}  // namespace solvane
