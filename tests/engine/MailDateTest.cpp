/*
 * Pins how a date text from a mail header becomes a day value and how that value compares with a
 * file's date. Two tables give ParseMailDate texts it must read and texts it must refuse, with
 * German month names. Its result counts days with the time as a fraction, so DayDifference can
 * subtract it from a file's date and round to whole days, which Differs holds against a threshold.
 * The last test goes through FindMailDate, from the raw English header to the parsed value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "engine/MailDate.h"
#include "os/File.h"

namespace solvane {
namespace {

// Fields left out of the braces are zero, so {2005, 3, 15} stands for midnight, the same as a text
// without a time.
struct Accepted {
    std::u16string_view text;
    CivilDateTime expected;
};

TEST(ParseMailDate, ReadsGermanDateTexts) {
    // Two-digit years turn at 50: 49 gives 2049, 50 gives 1950. A zone behind the time is accepted
    // but not applied, so 09:15:00 -0500 stays 09:15. Case doesn't matter, umlauts included.
    const std::vector<Accepted> cases = {
        {u"15 Mär 2005 10:20:30", {2005, 3, 15, 10, 20, 30}},
        {u"15 mär 2005 10:20:30", {2005, 3, 15, 10, 20, 30}},
        {u"15 MÄR 2005", {2005, 3, 15}},
        {u"15 März 2005", {2005, 3, 15}},
        {u"15 MÄRZ 2005", {2005, 3, 15}},
        {u"1 Januar 2010 0:00", {2010, 1, 1}},
        {u"2 Feb 2010", {2010, 2, 2}},
        {u"3 april 2010", {2010, 4, 3}},
        {u"4 MAI 2010", {2010, 5, 4}},
        {u"5 Juni 2010", {2010, 6, 5}},
        {u"6 Jul 2010", {2010, 7, 6}},
        {u"7 August 2010", {2010, 8, 7}},
        {u"8 Sep 2010", {2010, 9, 8}},
        {u"8 SEPTEMBER 2010", {2010, 9, 8}},
        {u"9 Oktober 2010", {2010, 10, 9}},
        {u"10 Nov 2010", {2010, 11, 10}},
        {u"31 Dezember 1999 23:59:59", {1999, 12, 31, 23, 59, 59}},
        {u"05 Okt 2010 9:05", {2010, 10, 5, 9, 5}},
        {u"3 Jun 2010 14:02:11 ", {2010, 6, 3, 14, 2, 11}},
        {u" \t15 Mai 2005\t \t10:20  \t", {2005, 5, 15, 10, 20}},
        {u"29 Feb 2000", {2000, 2, 29}},
        {u"29 Feb 2004 12:00", {2004, 2, 29, 12}},
        {u"1 Jan 00", {2000, 1, 1}},
        {u"1 Jan 49", {2049, 1, 1}},
        {u"1 Jan 50", {1950, 1, 1}},
        {u"1 Jan 99", {1999, 1, 1}},
        {u"14 Dez 2010 09:15:00 -0500 (EST)", {2010, 12, 14, 9, 15}},
        {u"15 Mär 2005 10:20:30 +0100", {2005, 3, 15, 10, 20, 30}},
        {u"15 Mär 2005 10:20:30 GMT", {2005, 3, 15, 10, 20, 30}},
        {u"15 Mär 2005 10:20:30 z", {2005, 3, 15, 10, 20, 30}},
        {u"15 Mär 2005 10:20:30 ABCDE", {2005, 3, 15, 10, 20, 30}},
        {u"15 Mär 2005 CEST", {2005, 3, 15}},
        {u"15 Mär 2005 (Central European Time)", {2005, 3, 15}},
        {u"15 Mär 2005 10:20:30\t()", {2005, 3, 15, 10, 20, 30}},
        {u"1 Jan 1000", {1000, 1, 1}},
        {u"29 Dez 1899 06:00", {1899, 12, 29, 6}},
        {u"31 Dez 9999 23:59:59", {9999, 12, 31, 23, 59, 59}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(NarrowName(c.text));
        const auto value = ParseMailDate(c.text);
        // Ends the test at the first text that isn't read, as the next line dereferences the
        // value.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, EncodeDateTime(c.expected));
    }
}

TEST(ParseMailDate, RefusesWhatItCannotRead) {
    // Near misses that mark the edges of the accepted form: years have two or four digits, minutes
    // and seconds two, and a zone name at most five letters (ABCDE is read above, ABCDEF is not).
    // English "Mar" is refused, because the month must already be in German here. A no-break space
    // is no blank and a full-width digit no digit. Days follow the calendar: 29 Feb is refused in
    // 1900 but read in 2000.
    const std::vector<std::u16string_view> refused = {
        u"",
        u" \t ",
        u"ate: 15 Mär 2005 10:20:30",
        u"Tue 15 Mär 2005",
        u"Tue, 15 Mär 2005",
        u"15.03.2005",
        u"2005-03-15 10:20",
        u"15 3 2005",
        u"15 Mar 2005",
        u"15 Sept 2005",
        u"8 Septembers 2010",
        u"15 Märzmärzmärz 2005",
        u"15 Mär. 2005",
        u"15Mär 2005",
        u"15 Mär",
        u"15 Mär 2005 10:20:30 x7",
        u"15 Mär 2005 10:20:30 GMT extra",
        u"15 Mär 2005 10:20:30 ABCDEF",
        u"15 Mär 2005 10:20:30 -050",
        u"15 Mär 2005 10:20:30 -05000",
        u"15 Mär 2005 10:20:30 0500",
        u"15 Mär 2005 GMT 10:20",
        u"15 Mär 2005 10:20 10:20",
        u"15 Mär 2005 10:20:30\u00a0",
        u"30 Feb 2004",
        u"29 Feb 2005",
        u"29 Feb 1900",
        u"31 Apr 2005",
        u"0 Jan 2005",
        u"00 Jan 2005",
        u"32 Jan 2005",
        u"100 Jan 2005",
        u"\uff11\uff15 Mär 2005",
        u"15 Mär 2005 24:00",
        u"15 Mär 2005 10:60",
        u"15 Mär 2005 10:20:60",
        u"15 Mär 2005 10:2",
        u"15 Mär 2005 100:20",
        u"15 Mär 2005 10:20:",
        u"15 Mär 2005 10:20:3",
        u"15 Mär 2005 10:20:30:40",
        u"15 Mär 2005 :20",
        u"15 Mär 2005 10.20",
        u"15 Mär 5",
        u"15 Mär 205",
        u"15 Mär 0999",
        u"15 Mär 20055",
        u"15 Mär 2005 (a) (b)",
        u"15 Mär 2005(CET)",
        u"15 Mär 2005 (CET",
        u"15 Mär 2005 CET)",
        u"15 Mär 2005 ((CET))",
        u"(CET) 15 Mär 2005",
        u"15 Mär 2005 (CET) 10:20",
    };
    for (const std::u16string_view text : refused) {
        EXPECT_EQ(ParseMailDate(text), std::nullopt) << NarrowName(text);
    }
}

// Halves go to the even neighbour; the values are exact in binary, so nothing but the
// rounding rule decides.
TEST(DayDifference, RoundsHalvesToEven) {
    struct Case {
        double file;
        double mail;
        std::int32_t expected;
    };
    // The limits as doubles, which hold them exactly, so that kMax + 0.4 lies just above the limit
    // instead of overflowing an integer.
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // 38428.0 - 38426.5 is 1.5 and 38429.0 - 38426.5 is 2.5; both go to 2. Results outside the
    // int32 range stop at its ends, infinities included, and NaN gives 0, where a plain cast would
    // be undefined.
    const std::vector<Case> cases = {
        {38427.5, 38426.5, 1},
        {38427.0, 38426.5, 0},
        {38428.0, 38426.5, 2},
        {38429.0, 38426.5, 2},
        {38430.0, 38426.5, 4},
        {38426.0, 38426.5, 0},
        {38425.0, 38426.5, -2},
        {38423.5, 38426.5, -3},
        {38426.75, 38426.5, 0},
        {38427.25, 38426.5, 1},
        {0.0, 38426.5, -38426},
        {-1.25, 1.0, -2},
        {1e12, 0.0, std::numeric_limits<std::int32_t>::max()},
        {-1e12, 0.0, std::numeric_limits<std::int32_t>::min()},
        {kMax + 0.4, 0.0, std::numeric_limits<std::int32_t>::max()},
        {kMax - 1.0, 0.0, std::numeric_limits<std::int32_t>::max() - 1},
        {kMin - 0.4, 0.0, std::numeric_limits<std::int32_t>::min()},
        {kMin + 1.0, 0.0, std::numeric_limits<std::int32_t>::min() + 1},
        {INFINITY, 0.0, std::numeric_limits<std::int32_t>::max()},
        {-INFINITY, 0.0, std::numeric_limits<std::int32_t>::min()},
        {NAN, 0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayDifference(c.file, c.mail), c.expected) << c.file << " - " << c.mail;
    }
}

TEST(DayDifference, ComparesParsedMailDatesWithFileDates) {
    struct Case {
        CivilDateTime file;
        std::int32_t days;
        std::int32_t threshold;
        bool differs;
    };
    // The mail's noon is day value 38426.5, so files from midnight fall on halves: 17 March is 1.5
    // days later, 18 March 2.5, and both count as 2. The difference is signed and must exceed the
    // threshold: 1 against 1 doesn't differ, -3 against -4 does.
    const std::vector<Case> cases = {
        {{2005, 3, 16, 12}, 1, 0, true},  // one day after
        {{2005, 3, 16, 12}, 1, 1, false},
        {{2005, 3, 16, 0}, 0, 0, false},    // 12 hours after: half a day goes to 0
        {{2005, 3, 17, 0}, 2, 1, true},     // 36 hours after
        {{2005, 3, 18, 0}, 2, 1, true},     // 60 hours after
        {{2005, 3, 12, 12}, -3, 0, false},  // earlier than the mail
        {{2005, 3, 12, 12}, -3, -4, true},
        {{1899, 12, 30}, -38426, 0, false},  // the date of a file that wasn't found
    };
    const auto mail = ParseMailDate(u"15 Mär 2005 12:00");
    ASSERT_TRUE(mail.has_value());
    for (const Case& c : cases) {
        const std::int32_t days = DayDifference(EncodeDateTime(c.file), *mail);
        EXPECT_EQ(days, c.days) << c.file.day << "." << c.file.month << " " << c.file.hour;
        EXPECT_EQ(Differs(days, c.threshold), c.differs) << c.threshold;
    }
}

// One finding serves mail after mail: a mail without a date text, or with one that doesn't
// parse, keeps nothing of the mail before it.
TEST(FindMailDate, OneFindingServesMailAfterMail) {
    // `dated` says that a date text was found, `date` that it also parsed; "someday" has the first
    // without the second.
    struct Mail {
        std::string_view excerpt;
        bool dated;
        std::u16string_view text;
        std::optional<CivilDateTime> date;
    };
    // Mails that give no date stand behind ones that do, so a text or value left over would show.
    const std::vector<Mail> mails = {
        {"Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n", true, u"15 Mär 2005 10:20:30",
         CivilDateTime{2005, 3, 15, 10, 20, 30}},
        {"Subject: no date\r\n", false, u"", std::nullopt},
        {"Date: Fri, 1 Jan 2010\r\n", true, u"1 Jan 2010", CivilDateTime{2010, 1, 1}},
        {"Date: Fri, someday\r\n", true, u"someday", std::nullopt},
        {"Received: by x\r\n\tfor <a@b>; Wed, 2 Feb 2011 08:00:00 +0100\r\n", true,
         u"2 Feb 2011 08:00:00", CivilDateTime{2011, 2, 2, 8, 0, 0}},
        {"", false, u"", std::nullopt},
    };
    const os::File none;  // the fallback's fresh read finds nothing in it
    ExcerptBuffer again;
    MailDateFinding finding;
    // The second round puts the first mail behind the empty one that ends the list.
    for (int round = 0; round < 2; ++round) {
        for (const Mail& mail : mails) {
            SCOPED_TRACE(std::string(mail.excerpt));
            FindMailDate(none, mail.excerpt, again, finding);
            ASSERT_EQ(finding.dated, mail.dated);
            if (mail.dated) {
                EXPECT_EQ(finding.sendDate.text, mail.text);
            }
            // Both optionals must agree before the next lines dereference them.
            ASSERT_EQ(finding.mailDate.has_value(), mail.date.has_value());
            if (mail.date) {
                EXPECT_EQ(*finding.mailDate, EncodeDateTime(*mail.date));
            }
        }
    }
}

}  // namespace
}  // namespace solvane
