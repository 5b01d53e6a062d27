// Send-date extraction over arbitrary mail starts.
//
// The input is the start of a mail file. When it holds the marker "@@@@", the part before it
// is the first read of the file and the part behind it the second read that the Received
// fallback makes (the file changed in between); otherwise both reads see the same bytes.
// Each part is decoded as the excerpt reader does; the first part is also handed over decoded
// byte for byte without the reader's 5000-byte and zero-byte rules. Each first read is also
// handed over as the bytes it was decoded from, and the extraction over those bytes must give
// the same as over the text; the reader's rules applied in place to the bytes must keep
// exactly the bytes that a plain chunk-by-chunk reading of those rules keeps, and those
// decode to the excerpt.
//
// Besides not crashing, every result must keep the properties that hold for any excerpt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/DateTimeValue.h"
#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "engine/SendDate.h"
#include "engine/Text.h"
#include "fuzz/FuzzSupport.h"

namespace {

using solvane::fuzz::Require;

constexpr std::u16string_view kPath = u"/mail/fuzzed.eml";

// The characters the extraction trims from both ends of a Received or Date text.
bool IsTrimmed(char16_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x070F || c == 0x1680 ||
           (c >= 0x180B && c <= 0x180E) || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 ||
           (c >= 0x202A && c <= 0x202F) || (c >= 0x206A && c <= 0x206F) || c == 0x3000 ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool Contains(std::u16string_view text, std::u16string_view pattern) {
    return text.find(pattern) != std::u16string_view::npos;
}

void CheckText(const solvane::SendDateText& found) {
    const std::u16string& t = found.text;
    Require(!Contains(t, u"\r\n"), "the date text ends at the line end");
    Require(!Contains(t, u"+"), "the date text is cut at the first '+'");
    if (found.strategy == solvane::Strategy::ReceivedFallback || t.empty()) return;
    Require(!IsTrimmed(t.front()) && !IsTrimmed(t.back()), "the date text is trimmed");
    if (found.strategy != solvane::Strategy::Received) return;
    const int colon = solvane::LastPos(u":", t);
    Require(colon >= static_cast<int>(t.size()) - 3, "a Received text passed the colon test");
}

void CheckDate(const std::u16string& text) {
    const auto date = solvane::ParseMailDate(text);
    if (!date) return;
    const solvane::CivilDateTime civil = solvane::DecodeDateTime(*date);
    Require(civil.year >= 1000 && civil.year <= 9999, "a parsed year has four digits");
    Require(civil.millisecond == 0, "a parsed date has whole seconds");
    (void)solvane::DayDifference(0, *date);
    (void)solvane::DayDifference(*date, 0);
}

// The bytes the reader keeps, read off its rules one chunk after the other: at most 5000
// bytes, each 256-byte chunk up to its first zero byte.
std::string KeptByTheRules(std::string_view bytes) {
    bytes = bytes.substr(0, solvane::kExcerptLimit);
    std::string kept;
    for (std::size_t start = 0; start < bytes.size(); start += solvane::kChunkSize) {
        const std::string_view chunk = bytes.substr(start, solvane::kChunkSize);
        kept += chunk.substr(0, chunk.find('\0'));
    }
    return kept;
}

// `excerpt` is DecodeWindows1252(bytes), `second` DecodeWindows1252(secondBytes).
void Extract(std::string_view bytes, std::u16string_view excerpt, std::string_view secondBytes,
             std::u16string_view second) {
    int rereads = 0;
    const solvane::ExcerptReader reread = [&](std::u16string_view path) {
        Require(path == kPath, "the fallback rereads the same file");
        ++rereads;
        return std::u16string(second);
    };
    const auto found = solvane::ExtractSendDate(kPath, excerpt, reread);
    Require(rereads <= 1, "the fallback reads the file once");
    const int textRereads = rereads;
    rereads = 0;
    Require(solvane::ExtractSendDateFromWindows1252(kPath, bytes, reread) == found,
            "the bytes give what their text gives");
    Require(rereads == textRereads, "the bytes make the fallback read as often as the text");
    rereads = 0;
    const solvane::ExcerptBytesReader rereadBytes = [&](std::u16string_view path) {
        Require(path == kPath, "the fallback rereads the same file");
        ++rereads;
        return secondBytes;
    };
    Require(solvane::ExtractSendDateFromWindows1252(kPath, bytes, rereadBytes) == found,
            "a fresh read as bytes gives what a fresh read as text gives");
    Require(rereads == textRereads, "a fresh read as bytes is made as often");
    const bool received = Contains(excerpt, u"Received:");
    if (!found) return;
    Require(received || Contains(excerpt, u"Date: "), "a date needs Received: or Date: ");
    switch (found->strategy) {
        case solvane::Strategy::Date:
            Require(!received, "Date: is used only without Received:");
            break;
        case solvane::Strategy::Received:
            Require(received && rereads == 0, "the Received strategy reads nothing more");
            break;
        case solvane::Strategy::ReceivedFallback:
            Require(received && rereads == 1 && Contains(second, u"Received:") &&
                        Contains(second, u"for "),
                    "the fallback works on the second read");
            break;
    }
    CheckText(*found);
    CheckDate(found->text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = solvane::fuzz::AsBytes(data, size);
    const std::size_t marker = bytes.find("@@@@");
    const std::string_view first = bytes.substr(0, marker);
    const std::string_view second =
        marker == std::string_view::npos ? bytes : bytes.substr(marker + 4);
    const std::u16string excerpt = solvane::ExcerptFromBytes(first);
    Require(excerpt.size() <= solvane::kExcerptLimit, "an excerpt holds at most 5000 bytes");
    std::string kept(first);
    kept.resize(solvane::ApplyExcerptRules(kept));
    Require(kept == KeptByTheRules(first), "the rules in place keep the bytes the rules keep");
    Require(solvane::DecodeWindows1252(kept) == excerpt, "the kept bytes decode to the excerpt");
    std::string secondKept(second);
    secondKept.resize(solvane::ApplyExcerptRules(secondKept));
    Extract(kept, excerpt, secondKept, solvane::ExcerptFromBytes(second));
    Extract(first, solvane::DecodeWindows1252(first), second, solvane::DecodeWindows1252(second));
    return 0;
}
