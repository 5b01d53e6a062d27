// Local dates and times as the number of days since 1899-12-30 00:00, with the time of day
// as the fraction (the OLE Automation date). No time zone is attached: file dates and mail
// dates are both local clock times.
#pragma once

#include <cstdint>

namespace solvane {

using DateTimeValue = double;

struct CivilDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Days from 1899-12-30 to the given date of the proleptic Gregorian calendar.
[[nodiscard]] std::int64_t DaysFromCivil(int year, int month, int day);

// The calendar date `days` after 1899-12-30 (negative: before it).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

[[nodiscard]] bool IsLeapYear(int year);
[[nodiscard]] int DaysInMonth(int year, int month);

// Builds the value of a date and time. Before 1899-12-30 the fraction counts away from
// zero, as OLE dates do: 1899-12-29 06:00 is -1.25, not -0.75.
[[nodiscard]] DateTimeValue EncodeDateTime(const CivilDateTime& t);

// Days from 1899-12-30 (day 0 of a DateTimeValue) to 1970-01-01 (second 0 of the system).
inline constexpr std::int64_t kDaysTo1970 = 25'569;

// The value of a local time given as whole seconds since 1970, without the calendar (so any
// 64-bit time works).
[[nodiscard]] DateTimeValue ValueOfLocalSeconds(std::int64_t seconds);

// The local time of the moment `utcSeconds` (seconds since 1970-01-01 00:00 UTC) at the offset
// from UTC `offsetSeconds`: the conversion file times get, at full precision.
[[nodiscard]] DateTimeValue LocalValueOfUtc(std::int64_t utcSeconds, std::int64_t offsetSeconds);

// The whole seconds since 1970 that the local time `value` stands for, to the nearest second.
[[nodiscard]] std::int64_t LocalSecondsOfValue(DateTimeValue value);

}  // namespace solvane
