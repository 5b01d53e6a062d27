/*
 * Reads, steps and checks a whole number typed as text. Sums run in 64 bits and are compared with
 * the 32-bit limits afterwards, so the checks themselves can't overflow. The check while typing is
 * looser than the reading: it lets unfinished texts stand that still read as 0.
 */
#include "ui/shared/WholeNumber.h"

#include <algorithm>
#include <limits>

namespace solvane::ui {

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

std::int32_t ParseWholeNumber(std::u16string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        i = 1;
    }
    if (i == text.size()) {
        return 0;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) {
            return 0;
        }
        magnitude = magnitude * 10 + (text[i] - u'0');
        // One more than kMax is let through because it is the magnitude of the lowest number:
        // "-2147483648" passes here and below, while "2147483648" passes here and becomes 0 at the
        // range check.
        if (magnitude > kMax + 1) {
            return 0;  // beyond any 32-bit number; stops before the sum could overflow
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < kMin || value > kMax) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t StepWholeNumber(std::int32_t value, int steps) {
    // Widened before adding: 2147483647 and one step up make 2147483648 in 64 bits, which the
    // clamp takes back to 2147483647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{value} + steps, kMin, kMax));
}

bool IsAllowedInWholeNumber(char16_t c, std::u16string_view decimal) {
    return IsAsciiDigit(c) || c == u'+' || c == u'-' ||
           decimal.find(c) != std::u16string_view::npos;
}

bool IsAllowedWholeNumberText(std::u16string_view text, std::u16string_view decimal) {
    for (const char16_t c : text) {
        if (!IsAllowedInWholeNumber(c, decimal)) return false;
    }
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) i = 1;
    const std::int64_t most = negative ? kMax + 1 : kMax;
    std::int64_t magnitude = 0;
    // Counting ends at the first character that is no digit, so "1,5" is measured as 1.
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - u'0');
        if (magnitude > most) return false;
    }
    return true;
}

}  // namespace solvane::ui
