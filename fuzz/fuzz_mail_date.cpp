// The date parser over arbitrary text: the date texts the extraction cuts out of a mail
// (Windows-1252 bytes) and any UTF-16 text at all (a reader of the same bytes two at a time).
//
// A date that parses must be a real date, must read back the same when written in the
// parser's own canonical form, and may carry blanks and TABs around it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "engine/DateTimeValue.h"
#include "engine/MailDate.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/reference/DecodeDateTime.h"

namespace {

using solvane::fuzz::Require;

constexpr double kOneMillisecond = 1.0 / 86'400'000.0;

std::u16string TwoDigits(int n) {
    return {static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10)};
}

// '5 Mär 2005 10:20:30'
std::u16string Canonical(const solvane::CivilDateTime& t) {
    static constexpr std::u16string_view kMonths[] = {u"Jan", u"Feb", u"M\u00e4r", u"Apr",
                                                      u"Mai", u"Jun", u"Jul",      u"Aug",
                                                      u"Sep", u"Okt", u"Nov",      u"Dez"};
    std::u16string text = solvane::FromAscii(std::to_string(t.day));
    text += u' ';
    text += kMonths[t.month - 1];
    text += u' ';
    text += solvane::FromAscii(std::to_string(t.year));
    text += u' ' + TwoDigits(t.hour) + u':' + TwoDigits(t.minute) + u':' + TwoDigits(t.second);
    return text;
}

void Check(const std::u16string& text) {
    const auto date = solvane::ParseMailDate(text);
    if (!date) return;
    Require(std::isfinite(*date), "a parsed date is a finite number");
    const solvane::CivilDateTime t = solvane::testing::DecodeDateTime(*date);
    Require(t.year >= 1000 && t.year <= 9999, "a parsed year has four digits");
    Require(t.month >= 1 && t.month <= 12, "a parsed month is a month");
    Require(t.day >= 1 && t.day <= solvane::DaysInMonth(t.year, t.month), "the day exists");
    Require(t.hour < 24 && t.minute < 60 && t.second < 60 && t.millisecond == 0,
            "a parsed time of day is a clock time in whole seconds");

    const auto again = solvane::ParseMailDate(Canonical(t));
    Require(again && std::fabs(*again - *date) < kOneMillisecond,
            "the canonical form reads back as the same date");
    const auto padded = solvane::ParseMailDate(u" \t" + text + u"\t ");
    Require(padded && *padded == *date, "blanks and TABs around a date don't change it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = solvane::fuzz::AsBytes(data, size);
    std::u16string decoded;
    solvane::AppendWindows1252(decoded, bytes);
    Check(decoded);
    Check(solvane::fuzz::AsUtf16(bytes));
    return 0;
}
