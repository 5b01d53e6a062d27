// Send-date extraction over arbitrary mail starts.
//
// The input is the start of a mail file. When it holds the marker "@@@@", the part before it
// is the first read of the file and the part behind it the second read that the Received
// fallback makes (the file changed in between); otherwise both reads see the same bytes.
// The excerpt rules applied in place must keep exactly the bytes that a plain
// chunk-by-chunk reading of those rules keeps. The extraction over the kept bytes, and over
// the raw bytes as they came, must give what the send-date rules written plainly on the
// decoded text give, reading the file again as often.
//
// Besides not crashing, every result must keep the properties that hold for any excerpt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "engine/DateTimeValue.h"
#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "engine/SendDate.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/reference/DecodeDateTime.h"
#include "tests/support/reference/ReferenceSendDate.h"

namespace {

using solvane::fuzz::Require;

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
    const solvane::CivilDateTime civil = solvane::testing::DecodeDateTime(*date);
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

std::u16string Decoded(std::string_view bytes) {
    std::u16string text;
    solvane::AppendWindows1252(text, bytes);
    return text;
}

void Extract(std::string_view bytes, std::string_view secondBytes) {
    int rereads = 0;
    const auto found = solvane::ExtractSendDate(bytes, [&] {
        ++rereads;
        return secondBytes;
    });
    Require(rereads <= 1, "the fallback reads the file once");
    const std::u16string excerpt = Decoded(bytes);
    const std::u16string second = Decoded(secondBytes);
    int textRereads = 0;
    const auto byTheRules = solvane::testing::ReferenceSendDate(excerpt, [&] {
        ++textRereads;
        return second;
    });
    Require(found == byTheRules, "the bytes give what the rules give on their text");
    Require(rereads == textRereads, "the fallback reads as often as the rules say");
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
        case solvane::Strategy::RfcDate:
        case solvane::Strategy::RfcReceived:
            Require(false, "the text rules never give a strategy of the RFC 5322 rules");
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
    std::string kept(first);
    const std::string_view keptFirst = solvane::KeepExcerptBytes(kept);
    Require(keptFirst.size() <= solvane::kExcerptLimit, "an excerpt holds at most 5000 bytes");
    Require(keptFirst == KeptByTheRules(first), "the rules in place keep the bytes the rules keep");
    std::string secondKept(second);
    Extract(keptFirst, solvane::KeepExcerptBytes(secondKept));
    Extract(first, second);
    return 0;
}
