/*
 * Checks what DescribeMailFile reports for a single path: the file's date, the send date with its
 * strategy and text, the mail date parsed from that text, and the days between the two dates. One
 * test writes a sample mail of each listed kind and compares the report field by field; the other
 * passes paths where no mail can be read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "passes/Passes.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

TEST(DescribeMailFileTest, ReportsEachStepOfTheEvaluation) {
    // No strategy means no send date is expected; `parses` is false also where a text is found but
    // is no date, as with "15 Foo 2005".
    struct Row {
        SampleKind kind;
        std::optional<Strategy> strategy;
        std::u16string text;
        bool parses;
    };
    const std::vector<Row> rows = {
        {SampleKind::Received, Strategy::Received, u"15 Mär 2005 10:20:30", true},
        {SampleKind::ReceivedFallback, Strategy::ReceivedFallback, u"15 Mär 2005 10:20:30 ", true},
        {SampleKind::Date, Strategy::Date, u"15 Mär 2005 10:20:30", true},
        {SampleKind::UnparsableDate, Strategy::Date, u"15 Foo 2005 10:20:30", false},
        {SampleKind::NoDate, std::nullopt, u"", false},
    };
    // 72 hours after the mail's date, so the report must give 72 / 24 = 3 days.
    const CivilDateTime fileDate = HoursAfter(kMailDate, 72);
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        TempDir dir;
        const std::string path = WriteSampleMail(dir, "m.eml", row.kind, fileDate);
        const MailFileReport report = DescribeMailFile(WidenName(path));
        EXPECT_DOUBLE_EQ(report.fileDate, EncodeDateTime(fileDate));
        // Stops the test on a mismatch, because the lines below dereference sendDate.
        ASSERT_EQ(report.sendDate.has_value(), row.strategy.has_value());
        if (row.strategy) {
            EXPECT_EQ(report.sendDate->strategy, *row.strategy);
            EXPECT_EQ(report.sendDate->text, row.text);
        }
        EXPECT_EQ(report.mailDate.has_value(), row.parses);
        EXPECT_EQ(report.days.has_value(), row.parses);
        if (!row.parses) continue;
        EXPECT_DOUBLE_EQ(*report.mailDate, EncodeDateTime(kMailDate));
        EXPECT_EQ(*report.days, 3);
    }
}

TEST(DescribeMailFileTest, AMissingFileHasDateZeroAndNoSendDate) {
    TempDir dir;
    // A missing file, an empty path and a folder must all give the same empty report.
    for (const std::string& path : {dir / "fehlt.eml", std::string(), dir.path()}) {
        const MailFileReport report = DescribeMailFile(WidenName(path));
        EXPECT_EQ(report.fileDate, 0.0) << path;
        EXPECT_FALSE(report.sendDate) << path;
        EXPECT_FALSE(report.days) << path;
    }
}

}  // namespace
}  // namespace solvane::testing
