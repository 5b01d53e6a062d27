// What both windows take from the same code: the whole number in the day field, the
// window's place on a screen and its controls' places as it changes size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "os/File.h"
#include "ui/shared/MainLayout.h"
#include "ui/shared/WholeNumber.h"
#include "ui/shared/WindowPlace.h"
#include "ui/shared/Work.h"

namespace solvane::ui {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Anything but a whole 32-bit number, sign and digits alone, counts as 0: a half-typed sign,
// a decimal separator, blanks, digits of other scripts and numbers beyond 32 bits.
TEST(WholeNumber, TheTextIsAWholeNumberOrZero) {
    struct Case {
        std::u16string_view text;
        std::int32_t value;
    };
    const Case cases[] = {
        {u"", 0},
        {u"7", 7},
        {u"+7", 7},
        {u"-7", -7},
        {u"007", 7},
        {u"-", 0},
        {u"+", 0},
        {u"--7", 0},
        {u"7-", 0},
        {u"1,5", 0},
        {u" 7", 0},
        {u"\u0667", 0},  // an Arabic-Indic seven
        {u"2147483647", kMax},
        {u"2147483648", 0},
        {u"-2147483648", kMin},
        {u"-2147483649", 0},
        {u"99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    }
}

// What the box may hold: its characters, and no leading number beyond 32 bits, so that what
// it shows is what it reads.
TEST(WholeNumber, TheBoxHoldsNoNumberBeyondTheRange) {
    struct Case {
        std::u16string_view text;
        bool allowed;
    };
    const Case cases[] = {
        {u"", true},
        {u"-", true},
        {u"1,5", true},
        {u"12-3", true},
        {u"2147483647", true},
        {u"+2147483647", true},
        {u"2147483648", false},
        {u"+2147483648", false},
        {u"-2147483648", true},
        {u"-2147483649", false},
        {u"00002147483647", true},
        {u"21474836470", false},
        {u"2147483648,5", false},
        {u"1,99999999999", true},  // the digits behind the separator make no whole number
        {u"12a", false},
        {u"1.5", false},  // not the separator of the locale given
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAllowedWholeNumberText(c.text, u","), c.allowed)
            << std::string(c.text.begin(), c.text.end());
    }
}

// The window's report takes the locale's list separator where it is one mark that can stand
// between fields; a path that holds it stands in quotes, while a comma then needs none.
TEST(WindowReport, TakesTheLocalesListSeparator) {
    struct Case {
        std::u16string_view list;
        char separator;
    };
    const Case cases[] = {
        {u";", ';'},  {u",", ','},  {u"|", '|'}, {u"\t", ','},     {u"", ','},
        {u";;", ','}, {u"\"", ','}, {u"a", ','}, {u"\u061B", ','},  // the Arabic semicolon
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportSeparatorOf(c.list), c.separator)
            << std::string(c.list.begin(), c.list.end());
    }
    MailFileReport report;
    report.found = false;
    const ReportFormat german{';', true};
    EXPECT_EQ(ReportHeader(german),
              "\xEF\xBB\xBFpath;strategy;mail_date;file_date;days;verdict;reason\r\n");
    EXPECT_EQ(
        ReportRow(u"/mail/a;b,c.eml", report, Verdict::NoDate, os::SetResult::Set, false, german),
        "\"/mail/a;b,c.eml\";;;;;no-date;\r\n");
    EXPECT_EQ(
        ReportRow(u"/mail/a,b.eml", report, Verdict::NoDate, os::SetResult::Set, false, german),
        "/mail/a,b.eml;;;;;no-date;\r\n");
    EXPECT_EQ(ReportHeader(), kReportHeader);
    EXPECT_EQ(ReportRow(u"/mail/a,b.eml", report, Verdict::NoDate, os::SetResult::Set),
              "\"/mail/a,b.eml\",,,,,no-date,\r\n");
}

// An undo's row: the path quoted where it holds the separator, the two dates, what became of
// the file, and why only where it could not be set back.
TEST(WindowReport, AnUndosRowSaysWhatBecameOfTheFile) {
    const ReportFormat german{';', true};
    EXPECT_EQ(UndoReportHeader(german), "\xEF\xBB\xBFpath;date_set;date_before;outcome;reason\r\n");
    EXPECT_EQ(UndoReportHeader(), kUndoReportHeader);
    struct Case {
        UndoOutcome outcome;
        os::SetResult reason;
        std::string_view end;
    };
    const Case cases[] = {
        {UndoOutcome::PutBack, os::SetResult::Set, ";put-back;\r\n"},
        {UndoOutcome::AlreadyBack, os::SetResult::Set, ";already-back;\r\n"},
        {UndoOutcome::Changed, os::SetResult::Set, ";changed;\r\n"},
        {UndoOutcome::Missing, os::SetResult::Set, ";missing;\r\n"},
        {UndoOutcome::NotSet, os::SetResult::ReadOnly, ";not-set;read-only\r\n"},
        {UndoOutcome::NotSet, os::SetResult::Vanished, ";not-set;vanished\r\n"},
    };
    const JournalEntry entry{"/mail/a;b.eml", {1'110'881'630, 0}, {1'111'140'830, 0}};
    for (const Case& c : cases) {
        const std::string row = UndoReportRow(entry, c.outcome, c.reason, german);
        EXPECT_TRUE(row.starts_with("\"/mail/a;b.eml\";")) << row;
        EXPECT_TRUE(row.ends_with(c.end)) << row;
        EXPECT_EQ(std::count(row.begin(), row.end(), ';'), 5) << row;
    }
    EXPECT_TRUE(UndoReportRow(entry, UndoOutcome::PutBack, os::SetResult::Set)
                    .starts_with("/mail/a;b.eml,"));
}

TEST(WholeNumber, StepsStopAtTheEndsOfTheRange) {
    EXPECT_EQ(StepWholeNumber(7, 1), 8);
    EXPECT_EQ(StepWholeNumber(-1, 1), 0);
    EXPECT_EQ(StepWholeNumber(kMax, 1), kMax);
    EXPECT_EQ(StepWholeNumber(kMin, -1), kMin);
    EXPECT_EQ(StepWholeNumber(kMax - 1, 5), kMax);
}

// A window larger than the screen's work area is made as large as the area; one that sticks
// out is moved in, keeping its size.
TEST(WindowPlace, TheWindowEndsWhollyOnTheScreen) {
    struct Case {
        ScreenBox window;
        ScreenBox area;
        ScreenBox placed;
    };
    const Case cases[] = {
        {{10, 20, 640, 480}, {0, 0, 1280, 1024}, {10, 20, 640, 480}},
        {{900, 800, 640, 480}, {0, 0, 1280, 1024}, {640, 544, 640, 480}},
        {{-50, -30, 640, 480}, {0, 0, 1280, 1024}, {0, 0, 640, 480}},
        {{10, 20, 1400, 1100}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        {{0, 0, 640, 480}, {1280, 40, 1024, 728}, {1280, 40, 640, 480}},
    };
    for (const Case& c : cases) {
        const ScreenBox placed = FitOnScreen(c.window, c.area);
        EXPECT_EQ(placed, c.placed)
            << placed.left << "," << placed.top << " " << placed.width << "x" << placed.height;
    }
}

// A control anchored to two opposite edges grows with the client area, to one of them it
// moves; a client area smaller than the design shrinks it, but never below nothing.
TEST(MainLayout, AnchoredControlsGrowOrMoveWithTheClientArea) {
    using namespace layout;
    const ScreenBox design{14, 258, 598, 74};
    struct Case {
        unsigned edges;
        Size grow;
        ScreenBox placed;
    };
    const Case cases[] = {
        {kLeft | kTop, {100, 50}, {14, 258, 598, 74}},
        {kLeft | kTop | kRight | kBottom, {100, 50}, {14, 258, 698, 124}},
        {kLeft | kRight | kBottom, {100, 50}, {14, 308, 698, 74}},
        {kRight | kBottom, {100, 50}, {114, 308, 598, 74}},
        {kLeft | kBottom, {-10, -40}, {14, 218, 598, 74}},
        {kLeft | kTop | kRight | kBottom, {-700, -100}, {14, 258, 0, 0}},
    };
    for (const Case& c : cases) {
        const ScreenBox placed = Anchor(design, c.edges, c.grow);
        EXPECT_EQ(placed, c.placed) << c.edges << ": " << placed.left << "," << placed.top << " "
                                    << placed.width << "x" << placed.height;
    }
}

// The labels between the lists keep their distances below the file list, in the layout's
// pixels and in a window's scaled ones: the total a gap below the list, the result a label's
// height and a gap below the total.
TEST(MainLayout, TheStatusLabelsFollowTheFileList) {
    using namespace layout;
    const auto twice = [](int pixels) { return 2 * pixels; };
    struct Case {
        int fileListBottom;
        bool scaled;
        StatusLabelTops expected;
    };
    const Case cases[] = {
        // As laid out, the file list ends at 126 + 74 = 200: the total stands where it was drawn.
        {200, false, {kAnzahlEmlDateienLabel.y, 233}},
        {300, false, {305, 333}},
        {400, true, {410, 466}},
    };
    for (const Case& c : cases) {
        const StatusLabelTops tops = c.scaled ? StatusLabelsBelow(c.fileListBottom, twice)
                                              : StatusLabelsBelow(c.fileListBottom, kUnscaled);
        EXPECT_EQ(tops.total, c.expected.total) << c.fileListBottom;
        EXPECT_EQ(tops.result, c.expected.result) << c.fileListBottom;
    }
}

// Laid out in the design's client area, every control lies inside it, and the window's least
// size is no larger than the one it opens with.
TEST(MainLayout, TheControlsLieInsideTheDesignedClientArea) {
    using namespace layout;
    for (const Place& place :
         {kSpinEdit1, kTntMemo1, kTntMemo2, kUeberpruefenButton, kDateiDatumAendernButton,
          kOrdnerWaehlenButton, kAbbrechenButton, kFortschritt}) {
        EXPECT_EQ(FitOnScreen(place.box, {0, 0, kDesignClientSize.width, kDesignClientSize.height}),
                  place.box)
            << place.box.left << "," << place.box.top;
    }
    EXPECT_LE(kMinimumOuterSize.width, kOpeningOuterSize.width);
    EXPECT_LE(kMinimumOuterSize.height, kOpeningOuterSize.height);
}

}  // namespace
}  // namespace solvane::ui
