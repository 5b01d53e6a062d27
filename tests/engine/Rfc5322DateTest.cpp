/*
 * Pins the strict reading of mail dates, from a single date text up to whole mail files. The first
 * tests take the layers one by one: the parser that turns a text into UTC seconds, the search for
 * the header block's end, and the walk over the block's fields. The later ones write mails to a
 * temporary directory and send them through ReadMailDate, which joins these layers and can fall
 * back on the classic rules or, with the second look, report what the strict rules would have
 * dated. One finding and one set of buffers are reused there, so leftovers of an earlier mail
 * would show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "engine/DateTimeValue.h"
#include "engine/HeaderBlock.h"
#include "engine/MailDate.h"
#include "engine/Rfc5322Date.h"
#include "os/File.h"
#include "tests/support/ProviderMails.h"
#include "tests/support/TempDir.h"

namespace solvane {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace)

// "YYYY-MM-DDTHH:MM:SSZ" of a moment.
std::string Iso(UtcSeconds moment) {
    // Integer division cuts towards zero, so moments before 1970 are shifted first to round down.
    // For -1 this gives (-1 - 86399) / 86400 = -1, and the second of the day becomes -1 + 86400 =
    // 86399, which is 23:59:59 on the last day of 1969. The case with the year 1950 needs this.
    const std::int64_t day = moment >= 0 ? moment / 86'400 : (moment - 86'399) / 86'400;
    const std::int64_t second = moment - day * 86'400;
    int y = 0;
    int m = 0;
    int d = 0;
    // `day` counts from 1970, while CivilFromDays counts from its own first day; kDaysTo1970 lies
    // between the two.
    CivilFromDays(day + kDaysTo1970, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d,
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60));
    // The return type makes this a std::string copy, so the local array may go away.
    return text;
}

TEST(ParseRfc5322DateTime, ReadsTheFormsMailersWrite) {
    struct Case {
        std::string_view text;
        std::string_view utc;
    };
    // The zone is subtracted to reach UTC: 20:36:45 +0200 is 18:36:45, and 18:06:45 +0530 is
    // 12:36:45. A missing zone counts as UTC, and so does the single letter "a". The weekday is
    // not held against the date; 9 Sep 2023 was a Saturday and is read with "Tue". Two-digit years
    // turn at 50, three-digit years have 1900 added (105 is 2005), and a leap second 60 becomes
    // 59.
    const std::vector<Case> cases = {
        {"Tue, 19 Sep 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"19 Sep 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 20:36:45 +0200", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 11:36:45 -0700 (PDT)", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18:06:45 +0530", "2023-09-19T12:36:45Z"},
        {"Tue, 19 Sep 2023 18:36:45 -0000", "2023-09-19T18:36:45Z"},
        {"tue, 19 sep 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"TUE, 19 SEP 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"Tue,19 Sep 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"Tue , 19 Sep 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"  Tue, 19 Sep 2023 18:36:45 +0000  ", "2023-09-19T18:36:45Z"},
        {"Tue, 9 Sep 2023 8:06 +0000", "2023-09-09T08:06:00Z"},
        {"Tue, 19 Sep\r\n 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep\n\t2023\n 18:36:45\n +0000", "2023-09-19T18:36:45Z"},
        // Obsolete zones.
        {"Tue, 19 Sep 2023 18:36:45 GMT", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18:36:45 UT", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 13:36:45 EST", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 14:36:45 edt", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 12:36:45 CST", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 13:36:45 CDT", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 11:36:45 MST", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 12:36:45 MDT", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 10:36:45 PST", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 11:36:45 PDT", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18:36:45 Z", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18:36:45 a", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18:36:45", "2023-09-19T18:36:45Z"},
        // Years of two and three digits.
        {"Sun, 19 Sep 49 18:36:45 +0000", "2049-09-19T18:36:45Z"},
        {"Sun, 19 Sep 50 18:36:45 +0000", "1950-09-19T18:36:45Z"},
        {"19 Sep 99 18:36:45 +0000", "1999-09-19T18:36:45Z"},
        {"19 Sep 05 18:36:45 +0000", "2005-09-19T18:36:45Z"},
        {"19 Sep 105 18:36:45 +0000", "2005-09-19T18:36:45Z"},
        // Comments, nested and quoted, wherever blanks may stand.
        {"(Mo) Tue, 19 Sep 2023 18:36:45 +0000 (UTC)", "2023-09-19T18:36:45Z"},
        {"Tue, 19 (x (y) z) Sep 2023 18:36:45 +0000", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18:36:45 +0000 (a \\) b)", "2023-09-19T18:36:45Z"},
        {"Tue, 19 Sep 2023 18 : 36 : 45 +0000", "2023-09-19T18:36:45Z"},
        // The calendar: leap days, a leap second.
        {"Thu, 29 Feb 2024 12:00:00 +0000", "2024-02-29T12:00:00Z"},
        {"Tue, 29 Feb 2000 12:00:00 +0000", "2000-02-29T12:00:00Z"},
        {"Sat, 31 Dec 2016 23:59:60 +0000", "2016-12-31T23:59:59Z"},
        {"Mon, 1 Jan 2024 00:30:00 +0100", "2023-12-31T23:30:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::optional<UtcSeconds> moment = ParseRfc5322DateTime(c.text);
        // An empty result ends the test here, before the next line dereferences it.
        ASSERT_TRUE(moment.has_value());
        EXPECT_EQ(Iso(*moment), c.utc);
    }
}

TEST(ParseRfc5322DateTime, RefusesWhatItDoesNotRead) {
    // Several of these stand one step behind a text accepted above: second 61 after 60, three or
    // five zone digits around four. CET and MESZ are refused although ParseMailDate takes such
    // names, since a wrong guess at the offset would shift the moment. Month names are English
    // here, so "Mär" fails. Years start at 1900 when written with four digits, and a comment left
    // open refuses the whole text.
    const std::vector<std::string_view> refused = {
        "",
        "   ",
        "Tue, 30 Feb 2024 12:00:00 +0000",
        "Wed, 29 Feb 2023 12:00:00 +0000",
        "Tue, 31 Sep 2023 12:00:00 +0000",
        "Tue, 0 Sep 2023 12:00:00 +0000",
        "Tue, 19 Sep 2023 24:00:00 +0000",
        "Tue, 19 Sep 2023 18:60:00 +0000",
        "Tue, 19 Sep 2023 18:36:61 +0000",
        "Tue, 19 Sep 2023 18:36:45 +0060",
        "Tue, 19 Sep 2023 18:36:45 +000",
        "Tue, 19 Sep 2023 18:36:45 +00000",
        "Tue, 19 Sep 2023 18:36:45 CET",
        "Tue, 19 Sep 2023 18:36:45 MESZ",
        "Tue, 19 Sep 2023 18:36:45 J",
        "Tue, 19 Sep 2023 18:36:45 +0000 trailing",
        "Tue, 19 Sep 2023 18:36:45 +0000 (open",
        "Tue, 19 Sep 2023 18:36:45+0000",
        "Tue, 19 Sep 2023",
        "Tue, 19 Sep 2023 18",
        "Tue, 19 Sep 2023 18:3",
        "Tue 19 Sep 2023 18:36:45 +0000",
        "Tues, 19 Sep 2023 18:36:45 +0000",
        "Tue, 19 Sept 2023 18:36:45 +0000",
        "Tue, 19 Mär 2023 18:36:45 +0000",
        "Tue, 19Sep 2023 18:36:45 +0000",
        "Tue, 19 Sep 23456 18:36:45 +0000",
        "Tue, 19 Sep 1899 18:36:45 +0000",
        "Tue, 19 Sep 7 18:36:45 +0000",
        "Tue, 123 Sep 2023 18:36:45 +0000",
        "2023-09-19T18:36:45Z",
        "someday",
    };
    for (const std::string_view text : refused) {
        EXPECT_FALSE(ParseRfc5322DateTime(text).has_value()) << text;
    }
}

TEST(HeaderBlockOf, EndsAtTheFirstEmptyLineAndPassesOverTheLeadIn) {
    struct Case {
        std::string_view start;
        // Whether the mail goes on behind `start`. If so, a last line without its line end may be
        // incomplete and is left out: "A: 1\r\nB: 2" gives only "A: 1\r\n". At the mail's real end
        // the same line is kept.
        bool more;
        std::string_view block;
    };
    // The block keeps the line end of its last field but not the empty line. A byte order mark, an
    // mbox "From " line and a line holding a byte count are passed over, the mark also together
    // with a "From " line. An empty line at the very start gives an empty block. Some literals are
    // split behind \xBF because a following "A", "F" or digit would be read as part of the hex
    // escape.
    const std::vector<Case> cases = {
        {"A: 1\r\nB: 2\r\n\r\nbody\r\n", false, "A: 1\r\nB: 2\r\n"},
        {"A: 1\nB: 2\n\nbody\n", false, "A: 1\nB: 2\n"},
        {"A: 1\rB: 2\r\rbody\r", false, "A: 1\rB: 2\r"},
        {"A: 1\r\nB: 2\n\r\nbody", false, "A: 1\r\nB: 2\n"},
        {"\xEF\xBB\xBF"
         "A: 1\r\n\r\nbody",
         false, "A: 1\r\n"},
        {"From - Tue Sep 19 18:36:45 2023\nA: 1\n\nbody", false, "A: 1\n"},
        {"From anna@example.net Tue Sep 19 18:36:45 2023\r\nA: 1\r\n\r\n", false, "A: 1\r\n"},
        {"1234      \nA: 1\n\nbody", false, "A: 1\n"},
        {"\xEF\xBB\xBF"
         "From x\nA: 1\n\n",
         false, "A: 1\n"},
        {"\r\nA: 1\r\n", false, ""},
        {"A: 1\r\nB: 2", false, "A: 1\r\nB: 2"},
        {"A: 1\r\nB: 2", true, "A: 1\r\n"},
        {"A: 1", true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start));
        EXPECT_EQ(HeaderBlockOf(c.start, c.more), c.block);
    }
}

// Line by line, and by the index that the search for the block's end makes, whose fields end
// at a CR LF, an LF, a lone CR or the block's end.
TEST(HeaderFields, UnfoldsAndPassesOverWhatIsNoField) {
    // Values keep the blank behind the colon and the line ends of folded lines; only the final
    // line end goes. The blank in front of the colon in "X-A : b" is dropped from the name, while
    // a blank inside a name, an empty name or a missing colon discards the field. " continued"
    // goes with the line it continues and is not attached to Date.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Date", " one\r\n two\r\n\tthree"}, {"X-A", " b"}, {"Y", "\n lone"}, {"Z", " last"}};
    const std::string_view text =
        "Date: one\r\n two\r\n\tthree\r\nno colon here\r\n continued\r\nX-A : b\rY:\n"
        " lone\nBad Name: x\r\n: empty name\r\nZ: last";
    for (const bool more : {false, true}) {
        SCOPED_TRACE(more ? "more" : "all");
        std::vector<std::uint32_t> fieldStarts;
        // Fills `fieldStarts` along with finding the end, so the index belongs to this block and
        // must be used with it.
        const std::string_view block = HeaderBlockOf(text, more, fieldStarts);
        HeaderFields fields(block);
        HeaderFields indexed(block, fieldStarts);
        std::vector<std::pair<std::string, std::string>> seen;
        std::vector<std::pair<std::string, std::string>> seenIndexed;
        HeaderField field;
        while (fields.Next(field)) seen.emplace_back(field.name, field.value);
        while (indexed.Next(field)) seenIndexed.emplace_back(field.name, field.value);
        // Both walks must agree before one of them is held against the expected list; otherwise a
        // fault in the index alone would go unnoticed.
        EXPECT_EQ(seenIndexed, seen);
        // The last line, "Z: last", may go on behind what was read.
        EXPECT_EQ(seen, more ? std::vector(expected.begin(), expected.end() - 1) : expected);
        // Only the names with the initials asked for, in any case.
        HeaderFields initials(block, fieldStarts);
        std::vector<std::string> names;
        while (initials.Next(field, "dz")) names.emplace_back(field.name);
        // "Z: last" has no line end, so with more to come it is not in the block and Date is the
        // one match left.
        const std::vector<std::string> initialled =
            more ? std::vector<std::string>{"Date"} : std::vector<std::string>{"Date", "Z"};
        EXPECT_EQ(names, initialled);
    }
    // Case is ignored, but the whole name must match; a name that merely ends in "Date" must not
    // pass for it.
    EXPECT_TRUE(IsFieldName("dATE", "Date"));
    EXPECT_FALSE(IsFieldName("Resent-Date", "Date"));
}

// Every shape through the byte path of the programs: a file read by its header block.
TEST(RfcMailDate, DatesTheHeaderShapesOfTodaysProviders) {
    struct Case {
        std::string name;
        std::string bytes;
        // Empty when no date text is expected. A Date field that is found but refused still has
        // its strategy.
        std::optional<Strategy> strategy;
        std::string_view utc;  // empty: no date
        NoDateReason reason = NoDateReason::None;
        std::u16string_view text = {};  // checked when not empty
    };
    const std::string gmail = Str(kGmailTop) + Signatures(2000) + Str(kGmailReceived) +
                              "Date: Tue, 19 Sep 2023 20:36:33 +0200\r\n" + Str(kTail);
    const std::string outlook =
        Str(kOutlookReceived) + "Date: Tue, 19 Sep 2023 18:36:40 +0000\r\n" + Str(kTail);
    const std::string received2005 =
        "Received: from mx.example.org by mail.example.net with ESMTP id 42\r\n"
        "\tfor <anna@example.net>; Tue, 15 Mar 2005 10:20:30 +0100 (CET)\r\n";
    // A zone the RFC 5322 rules refuse and the classic rules cut off.
    const std::string receivedMez = Replaced(received2005, "+0100 (CET)", "MEZ");
    // The strategy shows which step gave the date: first a Date field inside the header block,
    // then a Received hop, then the classic rules. Filler moves the Date field past the limits:
    // behind 100,000 bytes it is beyond 64 KiB but still found, behind 300,000 it is beyond 256
    // KiB (262,144 bytes) and the classic rules take over. A refused Date with nothing else to go
    // by stays dated, with the reason Refused and its text kept.
    const std::vector<Case> cases = {
        {"gmail", gmail, Strategy::RfcDate, "2023-09-19T18:36:33Z", NoDateReason::None,
         u"Tue, 19 Sep 2023 20:36:33 +0200"},
        {"gmail without Date", Str(kGmailTop) + Str(kGmailReceived) + Str(kTail),
         Strategy::RfcReceived, "2023-09-19T18:36:47Z", NoDateReason::None,
         u"Tue, 19 Sep 2023 11:36:47 -0700 (PDT)"},
        {"gmail, its own hop only", Str(kGmailReceived) + Str(kTail), Strategy::RfcReceived,
         "2023-09-19T18:36:46Z"},
        {"outlook", outlook, Strategy::RfcDate, "2023-09-19T18:36:40Z"},
        {"outlook without Date, split date", Str(kOutlookReceived) + Str(kTail),
         Strategy::RfcReceived, "2023-09-19T18:36:45Z", NoDateReason::None,
         u"Tue, 19 Sep 2023 18:36:45 +0000"},
        {"gmx", Str(kGmxReceived) + "Date: Wed, 20 Sep 2023 09:14:58 +0200\r\n" + Str(kTail),
         Strategy::RfcDate, "2023-09-20T07:14:58Z"},
        {"web.de without Date", Replaced(Str(kGmxReceived), "gmx.net", "web.de") + Str(kTail),
         Strategy::RfcReceived, "2023-09-20T07:15:02Z"},
        {"yahoo",
         Str(kYahooReceived) + "Date: Thu, 21 Sep 2023 14:02:07 +0000 (UTC)\r\n" + Str(kTail),
         Strategy::RfcDate, "2023-09-21T14:02:07Z"},
        {"yahoo without Date", Str(kYahooReceived) + Str(kTail), Strategy::RfcReceived,
         "2023-09-21T14:02:11Z"},
        {"LF only, mbox From line",
         "From - Tue Sep 19 18:36:45 2023\n" + Replaced(gmail, "\r\n", "\n"), Strategy::RfcDate,
         "2023-09-19T18:36:33Z"},
        {"CR only", Replaced(outlook, "\r\n", "\r"), Strategy::RfcDate, "2023-09-19T18:36:40Z"},
        {"mbox From line longer than the first read: the first hop from the top",
         "From " + std::string(20'000, 'x') +
             "\r\nReceived: by a; Tue, 19 Sep 2023 18:36:45 +0000\r\n"
             "Received: by b; Wed, 20 Sep 2023 18:36:45 +0000\r\n\r\nHallo\r\n",
         Strategy::RfcReceived, "2023-09-19T18:36:45Z"},
        {"emlx byte count, BOM",
         "\xEF\xBB\xBF"
         "4711   \n" +
             Replaced(outlook, "\r\n", "\n"),
         Strategy::RfcDate, "2023-09-19T18:36:40Z"},
        {"Date beyond 5000 bytes",
         Str(kGmailTop) + Signatures(9000) + "Date: Tue, 19 Sep 2023 20:36:33 +0200\r\n" +
             Str(kTail),
         Strategy::RfcDate, "2023-09-19T18:36:33Z"},
        {"Date beyond 64 KiB",
         Signatures(100'000) + "Date: Tue, 19 Sep 2023 20:36:33 +0200\r\n" + Str(kTail),
         Strategy::RfcDate, "2023-09-19T18:36:33Z"},
        {"block beyond 256 KiB, Date inside",
         "Date: Tue, 19 Sep 2023 20:36:33 +0200\r\n" + Signatures(300'000) + Str(kTail),
         Strategy::RfcDate, "2023-09-19T18:36:33Z"},
        {"block beyond 256 KiB, Date behind it: the classic rules",
         receivedMez + Signatures(300'000) + "Date: Tue, 19 Sep 2023 20:36:33 +0200\r\n" +
             Str(kTail),
         Strategy::ReceivedFallback, "2005-03-15T09:20:30Z"},
        {"the Date field wins over the lowest hop",
         received2005 + "Date: Mon, 14 Mar 2005 08:00:00 +0100\r\n" + Str(kTail), Strategy::RfcDate,
         "2005-03-14T07:00:00Z"},
        {"Resent-Date above Date",
         "Resent-Date: Mon, 1 Jan 2024 08:00:00 +0000\r\nDelivery-Date: Mon, 1 Jan 2024 "
         "09:00:00 +0000\r\nDate: Tue, 19 Sep 2023 18:36:40 +0000\r\n" +
             Str(kTail),
         Strategy::RfcDate, "2023-09-19T18:36:40Z"},
        {"date field in lower case", "date: Tue, 19 Sep 2023 18:36:40 +0000\r\n" + Str(kTail),
         Strategy::RfcDate, "2023-09-19T18:36:40Z"},
        {"the first Date field counts",
         "Date: Tue, 19 Sep 2023 18:36:40 +0000\r\nDate: Wed, 20 Sep 2023 18:36:40 +0000\r\n" +
             Str(kTail),
         Strategy::RfcDate, "2023-09-19T18:36:40Z"},
        {"Date: in the body only: the classic rules",
         "From: Bert <bert@example.org>\r\nSubject: Gruss\r\n\r\nDate: Tue, 15 Mar 2005 "
         "10:20:30 +0100\r\n",
         Strategy::Date, "2005-03-15T09:20:30Z"},
        {"refused Date, Received gives it",
         Str(kYahooReceived) + "Date: someday soon\r\n" + Str(kTail), Strategy::RfcReceived,
         "2023-09-21T14:02:11Z"},
        {"refused zones, the classic rules read them",
         receivedMez + "Date: Tue, 15 Mar 2005 10:20:30 CET\r\n" + Str(kTail),
         Strategy::ReceivedFallback, "2005-03-15T09:20:30Z"},
        {"refused Date alone", "Date: someday soon\r\n" + Str(kTail), Strategy::RfcDate, "",
         NoDateReason::Refused, u"someday soon"},
        {"a zero byte in a long header: the classic rules drop the rest of its chunk",
         "X-Pad: a" + std::string(1, '\0') + "\r\nX-Old-Date: 15 Sep 2004 10:20:30\r\nX-Pad: " +
             std::string(300, 'p') + "\r\n" + receivedMez + Signatures(6000) + Str(kTail),
         Strategy::ReceivedFallback, "2005-03-15T09:20:30Z"},
        {"Received without a date that parses", "Received: by x; someday\r\n" + Str(kTail),
         std::nullopt, "", NoDateReason::NoDateText},
        {"neither", Str(kTail), std::nullopt, "", NoDateReason::NoDateText},
        {"empty file", "", std::nullopt, "", NoDateReason::NoDateText},
    };
    TempDir dir;
    os::FileOpener opener;
    MailDateBuffers buffers;
    MailDateFinding finding;
    for (int round = 0; round < 2; ++round) {  // one finding and its buffers serve them all
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            // The second round writes the same names again and reads them with buffers that the
            // whole first round has used.
            const os::File file = opener.Open(dir.Write(std::to_string(i) + ".eml", c.bytes));
            ReadMailDate(file, DateRules::Rfc5322, SecondLook::None, buffers, finding);
            ASSERT_EQ(finding.dated, c.strategy.has_value());
            // For an undated mail the strategy is not compared, as there is no text it could
            // describe.
            if (c.strategy) {
                EXPECT_EQ(finding.sendDate.strategy, *c.strategy);
            }
            if (!c.text.empty()) {
                EXPECT_EQ(finding.sendDate.text, c.text);
            }
            EXPECT_EQ(finding.reason, c.reason);
            if (c.utc.empty()) {
                // The strict rules fill mailMoment, in UTC; the classic rules fill mailDate, in
                // local time. Without a date both must be empty, even if the mail before had one.
                EXPECT_FALSE(finding.mailMoment || finding.mailDate);
                continue;
            }
            // The classic rules give a local time; the tests run at UTC+1.
            const UtcSeconds moment = finding.mailMoment
                                          ? *finding.mailMoment
                                          : LocalSecondsOfValue(finding.mailDate.value()) - 3600;
            EXPECT_EQ(Iso(moment), c.utc);
        }
    }
}

// With the classic rules the second look tells which undated mails the RFC 5322 rules would
// date; a file that can't be read has its own reason.
TEST(RfcMailDate, SecondLookAndUnreadableFiles) {
    TempDir dir;
    os::FileOpener opener;
    MailDateBuffers buffers;
    MailDateFinding finding;
    const os::File gmail =
        opener.Open(dir.Write("g.eml", Str(kGmailTop) + Str(kGmailReceived) + Str(kTail)));
    ReadMailDate(gmail, DateRules::Classic, SecondLook::AtUndated, buffers, finding);
    // This mail has Received hops but no Date field, and the classic rules get no date from it;
    // the strict rules would.
    EXPECT_FALSE(finding.mailDate.has_value());
    EXPECT_TRUE(finding.rfcWouldDate);
    ReadMailDate(gmail, DateRules::Classic, SecondLook::None, buffers, finding);
    // The finding still held true from the call before, so this also shows that the flag is reset.
    EXPECT_FALSE(finding.rfcWouldDate);

    const os::File neither = opener.Open(dir.Write("n.eml", Str(kTail)));
    ReadMailDate(neither, DateRules::Classic, SecondLook::AtUndated, buffers, finding);
    EXPECT_FALSE(finding.rfcWouldDate);
    EXPECT_EQ(finding.reason, NoDateReason::NoDateText);

    // Never written, so reading it fails. Both sets of rules must report that as Unreadable and
    // not as NoDateText, which is for mails that were read.
    const os::File missing = opener.Open(dir / "fehlt.eml");
    for (const DateRules rules : {DateRules::Classic, DateRules::Rfc5322}) {
        ReadMailDate(missing, rules, SecondLook::AtUndated, buffers, finding);
        EXPECT_FALSE(finding.dated);
        EXPECT_EQ(finding.reason, NoDateReason::Unreadable);
    }
}

// The header's end and a date around the ends of the reads (16 KiB, then 64 KiB): the empty
// line, or a CR LF before it, split by them. A "Date:" line in the body tells a block that
// ran on; the second look must see what the header's own read sees.
TEST(RfcMailDate, HeaderEndsWhereAReadEnds) {
    constexpr std::string_view kDate = "Date: Tue, 19 Sep 2023 18:36:40 +0000";
    // A different day from kDate: if the block ran on into the body, an undated mail would come
    // out dated.
    const std::string_view bodyDate = "Date: Wed, 20 Sep 2023 08:00:00 +0000";
    TempDir dir;
    os::FileOpener opener;
    MailDateBuffers buffers;
    MailDateFinding finding;
    int file = 0;
    for (const std::size_t readEnd : {std::size_t{16} * 1024, std::size_t{64} * 1024}) {
        for (const std::string_view le : {"\r\n", "\n"}) {
            // Six places for the empty line around each read's end. With CR LF, emptyAt = readEnd
            // - 1 splits the empty line itself, its CR being the last byte read, and emptyAt =
            // readEnd + 1 splits the CR LF in front of it.
            for (std::size_t emptyAt = readEnd - 3; emptyAt <= readEnd + 2; ++emptyAt) {
                for (const bool dated : {false, true}) {
                    // Signatures, then a field that makes the block exactly `emptyAt` long.
                    std::string header = Replaced(Signatures(readEnd - 600), "\r\n", le);
                    if (dated) header += std::string(kDate) + std::string(le);
                    const std::string pad = "X-Pad: ";
                    // The filler takes up what is left. With 15,900 bytes so far, emptyAt 16,384
                    // and CR LF, it is 16384 - 15900 - 7 - 2 = 475 characters. The sizes are
                    // unsigned, so the header must be short enough here or the count wraps round
                    // to a huge number; starting 600 bytes below the read's end leaves the room.
                    header += pad +
                              std::string(emptyAt - header.size() - pad.size() - le.size(), 'p') +
                              std::string(le);
                    // Without this, a wrong length would move the empty line away from the read's
                    // end and the checks below would pass without testing it.
                    ASSERT_EQ(header.size(), emptyAt);
                    const std::string bytes = header + std::string(le) + std::string(bodyDate) +
                                              std::string(le) + "Hallo" + std::string(le);
                    SCOPED_TRACE(std::to_string(readEnd) + (le.size() == 2 ? " CR LF" : " LF") +
                                 ", empty line at " + std::to_string(emptyAt) +
                                 (dated ? ", dated" : ""));
                    const os::File mail =
                        opener.Open(dir.Write(std::to_string(++file) + ".eml", bytes));
                    ReadMailDate(mail, DateRules::Rfc5322, SecondLook::None, buffers, finding);
                    EXPECT_EQ(finding.dated, dated);
                    if (dated) {
                        EXPECT_EQ(finding.sendDate.strategy, Strategy::RfcDate);
                        EXPECT_EQ(Iso(finding.mailMoment.value()), "2023-09-19T18:36:40Z");
                    }
                    ReadMailDate(mail, DateRules::Classic, SecondLook::AtUndated, buffers, finding);
                    // The second look has its own way to the header's bytes, so it must find the
                    // block's end at the same place as the read above.
                    EXPECT_EQ(finding.rfcWouldDate, dated);
                }
            }
        }
    }
}

// The second look takes the classic excerpt as the header's first bytes only where it holds
// them as they stand: a zero byte makes the excerpt drop the rest of its chunk, here the
// Date field.
TEST(RfcMailDate, SecondLookPastAZeroByte) {
    TempDir dir;
    os::FileOpener opener;
    MailDateBuffers buffers;
    MailDateFinding finding;
    // The zero byte is added as a std::string of length 1, because a plain literal would end at it
    // when converted.
    const std::string bytes = "X-Pad: a" + std::string(1, '\0') +
                              "\r\nDate: Tue, 19 Sep 2023 18:36:40 +0000\r\n" + Signatures(6000) +
                              Str(kTail);
    const os::File mail = opener.Open(dir.Write("null.eml", bytes));
    ReadMailDate(mail, DateRules::Classic, SecondLook::AtUndated, buffers, finding);
    EXPECT_FALSE(finding.mailDate.has_value());
    // The Date field is missing from the classic excerpt, so the flag can be true only if the
    // second look read the header from the file itself.
    EXPECT_TRUE(finding.rfcWouldDate);
}

}  // namespace
}  // namespace solvane
