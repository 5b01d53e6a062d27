/*
 * Checks the conversion between civil dates and OLE day numbers. EncodeDateTime is compared with
 * fixed day numbers, and the reference decoder from the test support then turns the numbers back
 * into fields, which must equal the civil date that was put in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/DateTimeValue.h"
#include "tests/support/reference/DecodeDateTime.h"

namespace solvane {
namespace {

// Known OLE dates; before 1899-12-30 the time of day counts away from zero.
TEST(DateTimeValue, EncodesAndDecodesOleDates) {
    struct Case {
        CivilDateTime civil;
        DateTimeValue value;
    };
    // Hours of 6, 12 and 18 are quarters and halves of a day, exact in binary, so the values can
    // be compared for equality. 1899-12-29 6:00 is day -1 with 0.25 counted away from zero: -1.25,
    // not -0.75.
    const std::vector<Case> cases = {
        {{1899, 12, 30}, 0.0},    {{1899, 12, 30, 18}, 0.75},  {{1900, 1, 1}, 2.0},
        {{1900, 3, 1}, 61.0},     {{2000, 1, 1}, 36526.0},     {{2005, 3, 15, 12}, 38426.5},
        {{1899, 12, 29}, -1.0},   {{1899, 12, 29, 6}, -1.25},  {{1899, 12, 28, 12}, -2.5},
        {{1800, 1, 1}, -36522.0}, {{9999, 12, 31}, 2958465.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDateTime(c.civil), c.value) << c.value;
        const CivilDateTime back = testing::DecodeDateTime(c.value);
        EXPECT_EQ(
            std::vector({back.year, back.month, back.day, back.hour, back.minute}),
            std::vector({c.civil.year, c.civil.month, c.civil.day, c.civil.hour, c.civil.minute}))
            << c.value;
    }
}

TEST(DateTimeValue, DecodesSecondsOfArbitraryTimes) {
    const std::vector<CivilDateTime> cases = {
        {2005, 3, 15, 10, 20, 30},
        {1899, 12, 29, 23, 59, 59},
        {1066, 10, 14, 9, 1, 2},
    };
    for (const CivilDateTime& c : cases) {
        const CivilDateTime back = testing::DecodeDateTime(EncodeDateTime(c));
        // A second is 1/86400 of a day and has no exact binary form, so decoding has to round: 59
        // seconds must not come back as 58 with 999 milliseconds.
        EXPECT_EQ(std::vector({back.year, back.month, back.day, back.hour, back.minute, back.second,
                               back.millisecond}),
                  std::vector({c.year, c.month, c.day, c.hour, c.minute, c.second, 0}))
            << c.year;
    }
}

}  // namespace
}  // namespace solvane
