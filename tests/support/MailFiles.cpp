/*
 * Runs the program's file routines on a path: Open turns the path into an open file, which the
 * wrappers pass on to be read, dated or set. ExcerptAt builds on ExcerptBytesAt, and
 * SetFileModDateAt on SetFileModDateIn. The two Windows-1252 functions share one table, indexed to
 * decode and searched to encode.
 */
#include "tests/support/MailFiles.h"

#include <array>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "files/FileModDate.h"
#include "os/File.h"

namespace solvane::testing {
namespace {

os::File Open(std::u16string_view path) {
    os::FileOpener opener;
    return opener.Open(NarrowName(path));
}

// The characters of the bytes 0x80..0x9F; the five undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kRow8And9 = {
    u'\u20ac', u'\u0081', u'\u201a', u'\u0192', u'\u201e', u'\u2026', u'\u2020', u'\u2021',
    u'\u02c6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008d', u'\u017d', u'\u008f',
    u'\u0090', u'\u2018', u'\u2019', u'\u201c', u'\u201d', u'\u2022', u'\u2013', u'\u2014',
    u'\u02dc', u'\u2122', u'\u0161', u'\u203a', u'\u0153', u'\u009d', u'\u017e', u'\u0178'};

}  // namespace

std::string ExcerptBytesAt(std::u16string_view path) {
    ExcerptBuffer buffer;
    // Copied into a string of its own, since the buffer ends with this call.
    return std::string(Textdatei_AnfangsTeil_Einlesen(Open(path), buffer));
}

std::u16string ExcerptAt(std::u16string_view path) {
    return DecodeWindows1252(ExcerptBytesAt(path));
}

DateTimeValue FileModDateAt(std::u16string_view path) {
    return GetFileModDate(Open(path));
}

bool SetFileModDateAt(std::u16string_view path, DateTimeValue date) {
    const std::size_t end = path.find_last_of(u"/\\");
    // /mail/a.eml gives /mail; a bare a.eml gives an empty folder.
    const std::u16string_view folder = path.substr(0, end == std::u16string_view::npos ? 0 : end);
    return SetFileModDateIn(folder, path, date) == os::SetResult::Set;
}

os::SetResult SetFileModDateIn(std::u16string_view folder, std::u16string_view path,
                               DateTimeValue date) {
    const os::ChosenFolder chosen(NarrowName(folder));
    return SetFileModDate(chosen, Open(path), NarrowName(path), date);
}

std::optional<SendDateText> SendDateAt(std::u16string_view path) {
    const os::File file = Open(path);
    ExcerptBuffer first;
    // The second read has its own buffer, so it leaves the bytes of the first, already handed
    // over, as they are.
    ExcerptBuffer again;
    return ExtractSendDate(Textdatei_AnfangsTeil_Einlesen(file, first),
                           [&] { return Textdatei_AnfangsTeil_Einlesen(file, again); });
}

std::u16string DecodeWindows1252(std::string_view bytes) {
    std::u16string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // 0x85 takes entry 5, U+2026, while 0xE4 is U+00E4 as it stands; the unsigned cast above
        // keeps such bytes from being negative.
        text += b >= 0x80 && b < 0xA0 ? kRow8And9[b - 0x80u] : char16_t{b};
    }
    return text;
}

std::string EncodeWindows1252(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        char byte = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = static_cast<char>(c);
        } else {
            // U+20AC is entry 0 and becomes 0x80; U+0080 is not in the table and stays '?'.
            for (std::size_t i = 0; i < kRow8And9.size(); ++i) {
                if (kRow8And9[i] == c) byte = static_cast<char>(0x80 + i);
            }
        }
        bytes += byte;
    }
    return bytes;
}

}  // namespace solvane::testing
