/*
 * Converts between calendar dates, seconds since 1970 and DateTimeValue day counts. Calendar dates
 * go through a 1970-based day count, which kEpochShift moves to 1899-12-30. Values made from
 * seconds skip the calendar and use kDaysTo1970, the same distance with the opposite sign, so the
 * two constants must agree. Nothing here keeps state, and a date to be encoded is not checked.
 */
#include "engine/DateTimeValue.h"

#include <cmath>

namespace solvane {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// days_from_civil(1899, 12, 30) in the 1970-based count below.
constexpr std::int64_t kEpochShift = -25'569;

// Days since 1970-01-01 (Howard Hinnant's algorithm, exact for all int years).
std::int64_t DaysSince1970(std::int64_t y, unsigned m, unsigned d) {
    // Years run from 1 March here, so that the leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468
    // gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kSecondsPerDay = 86'400;

// Rounds down where the language rounds toward zero: second -1 falls on day -1, which leaves
// second 86399 of that day rather than a negative time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t DaysFromCivil(int year, int month, int day) {
    return DaysSince1970(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           kEpochShift;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    const std::int64_t z = days + kEpochShift + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 to 9 are March to December, 10 and 11 January and February, whose year
    // gets its 1 back below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

DateTimeValue EncodeDateTime(const CivilDateTime& t) {
    const auto days = static_cast<double>(DaysFromCivil(t.year, t.month, t.day));
    const double fraction =
        static_cast<double>(((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond) /
        static_cast<double>(kMsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

DateTimeValue ValueOfLocalSeconds(std::int64_t seconds) {
    const std::int64_t day = FloorDiv(seconds, kSecondsPerDay);
    const std::int64_t secondOfDay = seconds - day * kSecondsPerDay;
    const auto days = static_cast<double>(day + kDaysTo1970);
    const double fraction = static_cast<double>(secondOfDay) / static_cast<double>(kSecondsPerDay);
    // Before 1899-12-30 the fraction counts away from zero, as in every DateTimeValue.
    return days >= 0 ? days + fraction : days - fraction;
}

DateTimeValue LocalValueOfUtc(std::int64_t utcSeconds, std::int64_t offsetSeconds) {
    return ValueOfLocalSeconds(utcSeconds + offsetSeconds);
}

std::int64_t LocalSecondsOfValue(DateTimeValue value) {
    const double whole = std::trunc(value);
    const auto day = static_cast<std::int64_t>(whole);
    // Rounded, not cut off, because most seconds are no exact binary fraction of a day and can
    // come out slightly low.
    const auto seconds =
        std::llround(std::fabs(value - whole) * static_cast<double>(kSecondsPerDay));
    // Before 1899-12-30 the fraction counts away from zero.
    const std::int64_t secondOfDay = value < 0 ? -seconds : seconds;
    return (day - kDaysTo1970) * kSecondsPerDay + secondOfDay;
}

}  // namespace solvane
