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

}  // namespace solvane
