#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "engine/SendDate.h"
#include "os/File.h"
#include "tests/support/MailFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/reference/ReferenceSendDate.h"

namespace solvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// SendDateText. Inside the unnamed namespace below it would not be found, and failures would print
// without the strategy and the text.
void PrintTo(const SendDateText& d, std::ostream* out) {
    // Indexed by the numeric value of the strategy, so the names must stand in the order of the
    // enumerators, and a new enumerator needs a name here before it is printed.
    static const char* const kNames[] = {"Received", "ReceivedFallback", "Date"};
    *out << kNames[static_cast<int>(d.strategy)] << " '" << NarrowName(d.text) << "'";
}

namespace {

using testing::DecodeWindows1252;
using testing::EncodeWindows1252;
using testing::ReferenceSendDate;
using testing::SendDateAt;
using testing::TempDir;
using testing::TextRereader;

constexpr auto kReceived = Strategy::Received;
constexpr auto kFallback = Strategy::ReceivedFallback;
constexpr auto kDate = Strategy::Date;

// One mail start and what must come out of it. Both extractors are run on the same case, so the
// excerpt may hold only characters that Windows-1252 can carry.
struct ExtractCase {
    const char* name;
    std::u16string excerpt;
    // An empty optional means that no date text is found, which is not the same as a found text
    // that is empty: "\tfor <a@b>, " with nothing behind it gives Received with "".
    std::optional<SendDateText> expected;
    int rereads = 0;              // how often the fallback reads the file again
    // Because empty stands for the same excerpt again, a second read that yields nothing cannot be
    // written as a case here.
    std::u16string reread = u"";  // what that read yields; empty: the same excerpt again
};

// Gives the result in the optional form the extractors return, so that a found text and
// std::nullopt can stand in the same column.
std::optional<SendDateText> Found(Strategy s, std::u16string text) {
    return SendDateText{s, std::move(text)};
}

// Each date in this chain has its own day, so a wrong choice shows at once: 14 is the upper
// Received block, 15 the lower one, 13 the Date header. The lower block must win, although the
// Date header stands below it.
const std::u16string kChain =
    u"Received: from mx.example.org (mx.example.org [192.0.2.1])\r\n"
    u"\tby mail.example.net with ESMTP id 4711\r\n"
    u"\tfor <anna@example.net>; Mon, 14 Mar 2005 08:00:00 +0100 (CET)\r\n"
    u"Received: from relay.example.org\r\n"
    u"\tby mx.example.org with SMTP id 0815\r\n"
    u"\tfor <anna@example.net>; Tue, 15 Mar 2005 10:20:30 +0100 (CET)\r\n"
    u"Date: Sun, 13 Mar 2005 09:00:00 +0100\r\n"
    u"Subject: Hallo\r\n\r\nText\r\n";

// In these cases a Received text ending in a colon and two digits, such as "10:20:30" or "7:05",
// is kept, while one ending in "GMT" goes to the fallback. The text starts behind a ", "; without
// one, just the first character is lost, so "Date: 15 Mar 2005" gives "ate: 15 Mär 2005", which
// ParseMailDate refuses. A "+" cuts the rest off. The fallback does not trim, which is why
// "14:02:11 +0200" leaves "14:02:11 " with its blank.
std::vector<ExtractCase> ExtractCases() {
    return {
        {"lowest TAB-for line of a Received chain", kChain,
         Found(kReceived, u"15 Mär 2005 10:20:30")},
        {"Received strategy with time H:MM",
         u"Received: x\r\n\tfor <a@b>; Fri, 1 Oct 2010 7:05 +0200\r\n",
         Found(kReceived, u"1 Okt 2010 7:05")},
        {"X-Received counts as Received",
         u"X-Received: by 10.0.0.1\r\n\tfor <a@b>; Wed, 1 Dec 2010 09:00:00 +0000\r\n",
         Found(kReceived, u"1 Dez 2010 09:00:00")},
        {"date on the Received line itself: fallback, not trimmed",
         u"Received: from a by b for <a@b>; Thu, 3 Jun 2010 14:02:11 +0200\r\nDate: x\r\n",
         Found(kFallback, u"3 Jun 2010 14:02:11 "), 1},
        {"zone name fails the colon test",
         u"Received: from a\r\n\tfor <a@b>; Tue, 15 Mar 2005 10:20:30 GMT\r\n",
         Found(kFallback, u"15 Mär 2005 10:20:30 GMT"), 1},
        {"minus zone fails the colon test and stays",
         u"Received: from a\r\n\tfor <a@b>; Tue, 14 Dec 2010 09:15:00 -0500 (EST)\r\n",
         Found(kFallback, u"14 Dez 2010 09:15:00 -0500 (EST)"), 1},
        {"date on the line after the TAB-for line",
         u"Received: from a\r\n\tfor <a@b>;\r\n\tTue, 15 Mar 2005 10:20:30 +0100\r\n",
         Found(kFallback, u"or <a@b>;"), 1},
        {"fallback takes the first 'for ' of the excerpt, also at a word's end",
         u"Subject: therefor x, 1 Mar 05\r\nReceived: x\r\n\tfor <a@b>; no date\r\n",
         Found(kFallback, u"1 Mär 05"), 1},
        {"fallback works on the fresh read of the file", u"Received: x\r\n\tfor <a@b>; no date\r\n",
         Found(kFallback, u"2 Mai 2011 8:00 "), 1,
         u"Received: y for <c@d>; Mon, 2 May 2011 8:00 +0200\r\n"},
        {"fresh read without Received", u"Received: x\r\n\tfor <a@b>; no date\r\n", std::nullopt, 1,
         u"Date: Mon, 2 May 2011 08:00:00 +0200\r\n"},
        {"fresh read without 'for '", u"Received: x\r\n\tfor <a@b>; no date\r\n", std::nullopt, 1,
         u"Received: y\r\n"},
        {"blank-indented continuation and no 'for ': Date is not consulted",
         u"Received: from a\r\n    by b; Tue, 15 Mar 2005 10:20:30 +0100\r\n"
         u"Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n",
         std::nullopt, 1},
        {"Received text empty after the trim passes the colon test",
         u"Received: x\r\n\tfor <a@b>, \r\n", Found(kReceived, u"")},
        {"Received text of three characters passes the colon test",
         u"Received: x\r\n\tfor <a@b>, abc\r\n", Found(kReceived, u"abc")},
        {"every TAB of the date line shows as '#tab#'",
         u"Received: x\r\n\tfor <a@b>; Tue, 1 Mar\t\t2005 10:20:30\r\n",
         Found(kReceived, u"1 Mär#tab##tab#2005 10:20:30")},
        {"a written '#tab#for ' counts as a TAB and 'for '",
         u"Received: x\r\n\tfor <a@b>; Mon, 1 Mar 2005 08:00:00\r\n"
         u"X: #tab#for <c>, 2 Mar 2005 09:00\r\n",
         Found(kReceived, u"2 Mär 2005 09:00")},
        {"Date strategy", u"From: a\r\nDate: Tue, 15 Mar 2005 10:20:30 +0100\r\nTo: b\r\n",
         Found(kDate, u"15 Mär 2005 10:20:30")},
        {"Date without weekday loses its first character", u"Date: 15 Mar 2005 10:20:30 +0100\r\n",
         Found(kDate, u"ate: 15 Mär 2005 10:20:30")},
        {"Delivery-Date above Date wins",
         u"Delivery-Date: Wed, 16 Mar 2005 11:00:00 +0100\r\n"
         u"Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n",
         Found(kDate, u"16 Mär 2005 11:00:00")},
        {"Date with a minus zone has no colon test", u"Date: Mon, 4 Oct 2010 17:45:00 -0500\r\n",
         Found(kDate, u"4 Okt 2010 17:45:00 -0500")},
        {"neither Received nor Date", u"From: a\r\nSubject: Date:x\r\n", std::nullopt},
        {"empty excerpt", u"", std::nullopt},
        {"'date: ' in lower case is no Date header", u"date: Tue, 1 Mar 2005 10:00\r\n",
         std::nullopt},
        // Mails stored on Linux end their lines with a bare LF. Without cutting there, the
        // date text ran on through the rest of the excerpt and the file was skipped.
        {"bare LF: Received strategy",
         u"Received: x\n\tfor <a@b>; Tue, 15 Mar 2005 10:20:30 +0100 (CET)\nSubject: s\n",
         Found(kReceived, u"15 Mär 2005 10:20:30")},
        {"bare LF: Received strategy without zone",
         u"Received: x\n\tfor <a@b>; Tue, 15 Mar 2005 10:20:30\nSubject: a, b\n",
         Found(kReceived, u"15 Mär 2005 10:20:30")},
        {"bare LF: fallback",
         u"Received: from a for <a@b>; Thu, 3 Jun 2010 14:02:11 GMT\nX: y, z\n",
         Found(kFallback, u"3 Jun 2010 14:02:11 GMT"), 1},
        {"bare LF: Date strategy", u"Date: Tue, 15 Mar 2005 10:20:30\nSubject: a, b\r\n",
         Found(kDate, u"15 Mär 2005 10:20:30")},
        {"a bare LF before the first CR LF ends the line",
         u"Date: Tue, 15 Mar 2005 10:20:30\nX: a, b +c\r\n", Found(kDate, u"15 Mär 2005 10:20:30")},
        {"a lone CR ends no line", u"Date: Tue, 15 Mar 2005 10:20:30\rX: a\r\n",
         Found(kDate, u"15 Mär 2005 10:20:30\rX: a")},
        {"CR in front of the LF goes with it in the untrimmed fallback",
         u"Received: a for <a@b>; Thu, 3 Jun 2010 14:02:11\r\n",
         Found(kFallback, u"3 Jun 2010 14:02:11"), 1},
    };
}

// Each case as the bytes of the mail file, and, as text, through the plainly written rules:
// both must give the pinned result and read the file again as often.
TEST(ExtractSendDate, PicksStrategyAndDateText) {
    for (const ExtractCase& c : ExtractCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = EncodeWindows1252(c.excerpt);
        // Guards the case itself: a character outside Windows-1252 would be changed by the
        // encoding, and the two extractors below would then work on different mails.
        ASSERT_EQ(DecodeWindows1252(bytes), c.excerpt);
        const std::string fresh = c.reread.empty() ? bytes : EncodeWindows1252(c.reread);
        int rereads = 0;
        // The callback returns a view into `fresh`, which therefore has to outlive the extraction;
        // a string made inside the callback would be gone before its bytes are used.
        const ExcerptRereader reread = [&] {
            ++rereads;
            return std::string_view(fresh);
        };
        EXPECT_EQ(ExtractSendDate(bytes, reread), c.expected);
        // The count is part of the contract: a result from the first excerpt must not cost a
        // second read, and the fallback reads once, even when that read leads to nothing.
        EXPECT_EQ(rereads, c.rereads);

        // Counted apart from the reads above, so an extra read in one form cannot make up for a
        // missing one in the other.
        int textRereads = 0;
        const TextRereader textReread = [&] {
            ++textRereads;
            return DecodeWindows1252(fresh);
        };
        EXPECT_EQ(ReferenceSendDate(c.excerpt, textReread), c.expected);
        EXPECT_EQ(textRereads, c.rereads);
    }
}

// One room serves mail after mail, as it does for the readers of a pass: whatever the mail
// before left in it, long or short, found by another strategy or by none, each case gives
// what it gives on its own. Both ways through the cases, so that every case follows a
// longer and a shorter text.
TEST(ExtractSendDate, OneRoomServesMailAfterMail) {
    const std::vector<ExtractCase> cases = ExtractCases();
    SendDateText room{kReceived, u"left over from the mail before, longer than any date text"};
    for (const bool backwards : {false, true}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const ExtractCase& c = cases[backwards ? cases.size() - 1 - i : i];
            SCOPED_TRACE(c.name);
            const std::string bytes = EncodeWindows1252(c.excerpt);
            const std::string fresh = c.reread.empty() ? bytes : EncodeWindows1252(c.reread);
            const bool found = ExtractSendDate(
                bytes, [&] { return std::string_view(fresh); }, room);
            EXPECT_EQ(found ? std::optional<SendDateText>(room) : std::nullopt, c.expected);
        }
    }
}

// The headers are found wherever they stand: at every offset from the start of the excerpt
// and every distance from its end, with near misses ("Received" without its colon, "Date:"
// without its blank, a TAB before something other than "for ") on both sides.
TEST(ExtractSendDate, FindsTheHeadersAtEveryOffset) {
    // The header block and its date must be found with the lower TAB line, not with the "\tby y"
    // above it.
    const std::u16string received =
        u"Received: x\r\n\tby y\r\n\tfor <a@b>; Tue, 15 Mar 2005 10:20:30 +0100\r\n";
    const std::u16string date = u"Date: Wed, 16 Mar 2005 11:00:00 +0100\r\n";
    // 41 distances in front times 6 behind (0, 7, up to 35) give 246 layouts, each tried with a
    // Received block and with a Date header.
    for (std::size_t before = 0; before <= 40; ++before) {
        for (std::size_t after = 0; after <= 40; after += 7) {
            SCOPED_TRACE(::testing::Message() << before << " before, " << after << " behind");
            // The run of "R" repeats the first letter of "Received", so a search that gives up or
            // skips too far after a partial match would miss the real header.
            const std::u16string head = std::u16string(before, u'R') + u"Received Date:\t\r\n";
            // The run of "D" does the same for "Date" at the end of the excerpt, where a search
            // must also not read past the last byte.
            const std::u16string tail = u"X: Received Date:\tfo\r\n" + std::u16string(after, u'D');
            // No reread callback is given, as neither layout should reach the fallback; with an
            // empty one the fallback finds nothing, so a wrong turn would fail the comparison.
            EXPECT_EQ(ExtractSendDate(EncodeWindows1252(head + received + tail), {}),
                      Found(kReceived, u"15 Mär 2005 10:20:30"));
            // If the "Received" without a colon counted as a header, the Date header would not be
            // consulted at all and the result would be empty.
            EXPECT_EQ(ExtractSendDate(EncodeWindows1252(head + date + tail), {}),
                      Found(kDate, u"16 Mär 2005 11:00:00"));
        }
    }
}

// What a bytes case must give: pinned down, or only the same as the decoded text gives.
struct Outcome {
    // While this is false, the result below is ignored and a case only demands that both forms
    // agree.
    bool pinned = false;
    // Empty together with `pinned` demands that nothing is found, so the flag is needed to tell
    // this from a case without a demand.
    std::optional<SendDateText> result;
};

// Pins a strategy and a text. The text is written as UTF-16 because the result is decoded, even
// though the case is given in bytes.
Outcome Gives(Strategy s, std::u16string text) {
    return {true, SendDateText{s, std::move(text)}};
}

// Pins the absence of a result, so both forms finding the same wrong date would still fail.
Outcome GivesNothing() {
    return {true, std::nullopt};
}

// Leaves `pinned` false, for lines that hold every high byte and whose full expected text would be
// hard to write out.
Outcome SameAsText() {
    return {};
}

// Unlike ExtractCase, this gives the mail as raw bytes, so it can hold any byte value, and it
// leaves the number of rereads to the comparison of the two forms.
struct BytesCase {
    const char* name;
    // May contain zero bytes, but a literal then needs its length: without the 23 in the zero-byte
    // case the string would end after "1 Mar".
    std::string bytes;
    Outcome outcome;
    std::string reread = "";  // the fresh read's bytes; empty: the same bytes again
};

// All bytes from 0x80 to 0xFF, each once: the Western letters and signs, the five undefined
// bytes and the no-break space.
std::string HighBytes() {
    std::string bytes;
    // The counter is an int because a char type could not get past 0xFF, so the condition would
    // stay true and the loop would not end.
    for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// These cases look at what differs between bytes and decoded text: TABs, which count as "#tab#" in
// the Received strategy, and bytes from 0x80 up. A written "#tab" and a real TAB can join:
// "#tab\tfor 10:00" reads "#tab#tab#for 10:00", its last "#tab#for " starts at the second "#", and
// without a ", " just that "#" is lost, giving "tab#for 10:00".
std::vector<BytesCase> BytesCases() {
    // The bytes of the undefined Windows-1252 codes and the no-break space decode to
    // characters the trim removes; 0x80 (the euro sign) and 0x96 (a dash) do not.
    const std::string trimmedHigh = "\x81\x8d\x8f\x90\x9d\xa0";
    // Some literals are split because a hex escape takes in every hex digit that follows: in
    // "\xdf" "dec" the letters d, e and c would otherwise become part of the number.
    return {
        {"Received chain with CR LF",
         "Received: from a\r\n\tby b\r\n\tfor <a@b>; Mon, 14 Mar 2005 08:00:00 +0100\r\n"
         "Received: from c\r\n\tfor <a@b>; Tue, 15 Mar 2005 10:20:30 +0100 (CET)\r\n"
         "Subject: a, b\r\n",
         Gives(kReceived, u"15 Mär 2005 10:20:30")},
        {"Received chain with bare LF",
         "Received: from a\n\tfor <a@b>; Mon, 14 Mar 2005 08:00:00\nReceived: from c\n"
         "\tfor <a@b>; Tue, 15 Mar 2005 10:20:30 +0100\nSubject: a, b\n",
         Gives(kReceived, u"15 Mär 2005 10:20:30")},
        {"a written '#tab#for ' below the last TAB 'for '",
         "Received: x\r\n\tfor <a@b>; Mon, 1 Mar 2005 08:00:00\r\n"
         "X: #tab#for <c>, 2 Mar 2005 09:00\r\n",
         Gives(kReceived, u"2 Mär 2005 09:00")},
        {"a TAB 'for ' below a written '#tab#for '",
         "Received: x\r\nX: #tab#for <c>, 2 Mar 2005 09:00\r\n"
         "\tfor <a@b>; Mon, 1 Mar 2005 08:00:00\r\n",
         Gives(kReceived, u"1 Mär 2005 08:00:00")},
        // Marked, "\ttab#for " reads "#tab#tab#for ": the last occurrence starts at the
        // TAB's last '#', and without a ", " the line loses only that '#'.
        {"TAB before 'tab#for '", "Received: x\r\n\ttab#for 10:00\r\n",
         Gives(kReceived, u"tab#for 10:00")},
        {"written '#tab' before a TAB 'for '", "Received: x\r\n#tab\tfor 10:00\r\n",
         Gives(kReceived, u"tab#for 10:00")},
        {"TAB before a written '#tab#for '", "Received: x\r\n\t#tab#for 10:00\r\n",
         Gives(kReceived, u"tab#for 10:00")},
        {"'#tab#tab#for ' written", "Received: x\r\n#tab#tab#for 10:00\r\n",
         Gives(kReceived, u"tab#for 10:00")},
        {"two TABs before 'for '", "Received: x\r\n\t\tfor a, 1 Oct 2010 7:05\r\n",
         Gives(kReceived, u"1 Okt 2010 7:05")},
        {"'#tab#fo' and a TAB 'fo' are no match", "Received: x\r\n#tab#fo a, 1:00\r\n\tfo b\r\n",
         Gives(kFallback, u"1:00"), "Received: x\r\nfor a, 1:00\r\n"},
        {"TABs inside the date line", "Received: x\r\n\tfor <a@b>; Tue, 1 Mar\t\t2005 10:20:30\r\n",
         Gives(kReceived, u"1 Mär#tab##tab#2005 10:20:30")},
        {"TAB-marked date line without a weekday", "Received: x\r\n\tfor 1 Mar 2005\t10:20\r\n",
         Gives(kReceived, u"tab#for 1 Mär 2005#tab#10:20")},
        {"TAB 'for ' at the very end", "Received: x\r\n\tfor ", Gives(kFallback, u"or ")},
        {"trimmed high bytes at both ends of a Date line",
         "Date: Tue, " + trimmedHigh + "1 Mar 2005 10:20:30" + trimmedHigh + "\r\n",
         Gives(kDate, u"1 Mär 2005 10:20:30")},
        {"trimmed high bytes behind a Received time pass the colon test",
         "Received: x\r\n\tfor <a>; Tue, 1 Mar 2005 10:20:30" + trimmedHigh + "\r\n",
         Gives(kReceived, u"1 Mär 2005 10:20:30")},
        {"high bytes that stay at the ends",
         "Date: Tue, \x96\xe4"
         "1 Mar 2005 10:20\x80\xa0\r\n",
         Gives(kDate, u"\u2013\u00e41 Mär 2005 10:20\u20ac")},
        {"high bytes behind a Received time fail the colon test",
         "Received: x\r\n\tfor <a>; Tue, 1 Mar 2005 10:20:30\x80\x96\r\n",
         Gives(kFallback, u"1 Mär 2005 10:20:30\u20ac\u2013"),
         "Received: x for <a>; Tue, 1 Mar 2005 10:20:30\x80\x96"},
        {"every high byte inside the date line",
         "Received: x\r\n\tfor <a>; Tue, 1 " + HighBytes() + " Mar 2005 10:20\r\n", SameAsText()},
        {"every high byte around the headers",
         HighBytes() + "Date: Mon, " + HighBytes() + "\n" + HighBytes(), SameAsText()},
        {"a high byte in 'Received' leaves the Date header",
         "Rec\xe9ived: x\r\n\tfor <a>; 1 Mar 2005 10:20\r\nDate: Wed, 2 Mar 2005 11:00\r\n",
         Gives(kDate, u"2 Mär 2005 11:00")},
        {"month names next to high bytes",
         "Date: Tue, \xe4mAr\xe4 OCT\xdf"
         "dec 2005 10:20\n",
         Gives(kDate, u"\u00e4Mär\u00e4 Okt\u00dfDez 2005 10:20")},
        {"plus zone cut", "Date: Tue, 1 Mar 2005 10:20:30 +0100 (CET)\r\n",
         Gives(kDate, u"1 Mär 2005 10:20:30")},
        {"plus inside the date line", "Received: x\n\tfor <a>; Tue, 1 Mar+2005 10:20\n",
         Gives(kFallback, u"1 Mär"), "Received: y for <a>; Tue, 1 Mar+2005 10:20\n"},
        {"minus zone stays", "Date: Mon, 4 Oct 2010 17:45:00 -0500\r\n",
         Gives(kDate, u"4 Okt 2010 17:45:00 -0500")},
        {"no header at all", "From: a\r\nSubject: Date:x\r\n", GivesNothing()},
        {"empty", "", GivesNothing()},
        {"Received without a TAB 'for ' falls back",
         "Received: from a by b for <a@b>; Thu, 3 Jun 2010 14:02:11 +0200\r\n",
         Gives(kFallback, u"3 Jun 2010 14:02:11 ")},
        {"fallback on a fresh read with high bytes", "Received: x\r\n\tfor <a@b>; no date\r\n",
         Gives(kFallback, u"2 Mai 2011 8:00\u00a0"),
         "Received: y for <c@d>; Mon, 2 May 2011 8:00\xa0+0200\r\n"},
        {"lone CR ends no line", "Date: Tue, 1 Mar 2005 10:20\rX: a\r\n",
         Gives(kDate, u"1 Mär 2005 10:20\rX: a")},
        {"zero byte inside the date line", std::string("Date: Tue, 1 Mar\0 2005\n", 23),
         Gives(kDate, std::u16string(u"1 Mär\0 2005", 11))},
    };
}

// The program's extraction on the bytes gives what the plainly written rules give on the
// decoded text, reads the file again as often, and, where a case pins it down, the right
// date text: two forms that went wrong in the same way would pass the comparison alone.
TEST(ExtractSendDate, MatchesTheRulesOnTheDecodedText) {
    for (const BytesCase& c : BytesCases()) {
        SCOPED_TRACE(c.name);
        // Both forms get the same second read, one as bytes and one decoded, so a difference
        // between them can only come from the extraction.
        const std::string fresh = c.reread.empty() ? c.bytes : c.reread;
        int byteRereads = 0;
        const auto fromBytes = ExtractSendDate(c.bytes, [&] {
            ++byteRereads;
            return std::string_view(fresh);
        });
        int textRereads = 0;
        const auto fromText = ReferenceSendDate(DecodeWindows1252(c.bytes), [&] {
            ++textRereads;
            return DecodeWindows1252(fresh);
        });
        EXPECT_EQ(fromBytes, fromText);
        // Only equality is asked for here; the exact number of reads is pinned by the cases of
        // ExtractCase.
        EXPECT_EQ(byteRereads, textRereads);
        // An empty `result` on an unpinned case is no expectation, so it must not be compared.
        if (c.outcome.pinned) {
            EXPECT_EQ(fromBytes, c.outcome.result);
        }
    }
}

// The trim removes space separators, control and format characters from both ends only.
// Decoded mail bytes hold only the characters of Windows-1252; the lines made of those go
// through the program too, the others through the rules as written.
TEST(ExtractSendDate, TrimsBlanksControlsAndFormatCharacters) {
    struct Case {
        std::u16string line;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {u"\t\u00a0\u200b1 Jan 2005 10:00\u0085\u007f\ufeff\u3000 ", u"1 Jan 2005 10:00"},
        {u"\u2000\u2028\u202a\u206f\u1680\u180e\u070f\ufff9x\u0001", u"x"},
        {u"1 Jan 2005\u2029\u3000", u"1 Jan 2005\u2029"},
        {u"1\u00a0Jan \t2005", u"1\u00a0Jan \t2005"},
        {u" \t\u00a0", u""},
        {u"\u00a1x\u2010", u"\u00a1x\u2010"},
        {u"\u180a\u2029x\u1fff\ufffc", u"\u180a\u2029x\u1fff\ufffc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NarrowName(c.line));
        // The weekday and its ", " are taken off first, so the trim works on exactly the
        // characters of the case. A line of blanks alone still counts as found, with an empty
        // text.
        const std::u16string excerpt = u"Date: Tue, " + c.line + u"\r\n";
        EXPECT_EQ(ReferenceSendDate(excerpt, {}), Found(kDate, c.expected));
        const std::string bytes = EncodeWindows1252(excerpt);
        // Windows-1252 has no U+3000, for example, so such a line does not survive the round trip
        // and the program could not be given it as bytes.
        if (DecodeWindows1252(bytes) == excerpt) {
            EXPECT_EQ(ExtractSendDate(bytes, {}), Found(kDate, c.expected));
        }
    }
}

// The second read really goes to the open file: its content, not the first excerpt, decides.
TEST(ExtractSendDate, FallbackReadsTheFileAgain) {
    const TempDir dir;
    const std::string path =
        dir.Write("a.eml", "Received: from a by b for <a@b>; Thu, 3 Jun 2010 14:02:11 +0200\r\n");
    // Has a "Received:" and a TAB "for ", but no time at the end, so the Received strategy gives
    // up and the callback is asked. This text holds no date, so one in the result must come from
    // the file.
    const std::string first = "Received: x\r\n\tfor <a@b>; no date\r\n";
    os::FileOpener opener;
    // The second read gets its own buffer, apart from `first`, and both rounds of the loop use it
    // again.
    ExcerptBuffer again;
    // The second name is not created, so its read has nothing to give and the result must be
    // empty. Both pairs need the same type for the braced list to be deduced, hence an empty
    // optional instead of std::nullopt.
    for (const auto& [name, expected] :
         {std::pair{path, Found(kFallback, u"3 Jun 2010 14:02:11 ")},
          std::pair{dir / "gone.eml", std::optional<SendDateText>()}}) {
        SCOPED_TRACE(name);
        const os::File file = opener.Open(name);
        EXPECT_EQ(
            ExtractSendDate(first, [&] { return Textdatei_AnfangsTeil_Einlesen(file, again); }),
            expected);
    }
    // Without a callback the fallback has no text to work on; it must give nothing instead of
    // calling an empty function, which would throw.
    EXPECT_EQ(ExtractSendDate(first, ExcerptRereader{}), std::nullopt);

    // Takes the whole way from a path to the date text. The zone -0700 fails the colon test, so
    // the stored file itself has to be read again, and since a minus does not cut the text, the
    // zone stays in the result.
    const std::string stored = dir.Write(
        "b.eml", "Received: from a\n\tby b\n\tfor <a@b>; Thu, 3 Jun 2010 14:02:11 -0700\nX: y\n");
    EXPECT_EQ(SendDateAt(WidenName(stored)), Found(kFallback, u"3 Jun 2010 14:02:11 -0700"));
}

// Mails saved on Windows end their lines with CR LF, mails saved on Linux mostly with a bare
// LF; both must give the same date, or a Linux user's mails would be skipped.
TEST(ExtractSendDate, ReadsStoredMailsWithEitherLineEnd) {
    struct Case {
        const char* name;
        std::string body;  // with "\n" for each line end
        std::optional<SendDateText> expected;
    };
    // In each body a header with a comma follows the date, so a date text that ran past its line
    // end would pick up foreign text and differ from the expected one.
    const std::vector<Case> cases = {
        {"Received chain",
         "Received: from a\n\tby b\n\tfor <a@b>; Tue, 15 Mar 2005 10:20:30 +0100\nTo: x, y\n",
         Found(kReceived, u"15 Mär 2005 10:20:30")},
        {"Received line with the date",
         "Received: from a for <a@b>; Tue, 1 Mar 2005 9:00:00\nX: 1, 2\n",
         Found(kFallback, u"1 Mär 2005 9:00:00")},
        {"Date header", "From: a\nDate: Sun, 9 Oct 2011 08:30:00 +0200\nTo: x, y\n",
         Found(kDate, u"9 Okt 2011 08:30:00")},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        for (const std::string_view lineEnd : {"\r\n", "\n"}) {
            SCOPED_TRACE(std::string(c.name) + (lineEnd.size() == 2 ? " (CR LF)" : " (LF)"));
            std::string bytes;
            // Puts the line end of this round in place of each "\n", so both files come from one
            // body and differ in nothing else.
            for (const char ch : c.body)
                bytes += ch == '\n' ? std::string(lineEnd) : std::string(1, ch);
            const std::u16string path = WidenName(dir.Write("mail.eml", bytes));
            EXPECT_EQ(SendDateAt(path), c.expected);
        }
    }
}

// Positions count from 1, which leaves 0 for no match, also for an empty pattern or text.
// Occurrences may overlap: "aa" in "aaa" is found at 2. Case matters, and positions count UTF-16
// units, so the last "ä" of "äaä" is at 3, where UTF-8 bytes would give 4.
TEST(LastPos, FindsTheStartOfTheLastOccurrence) {
    struct Case {
        std::u16string_view pattern;
        std::u16string_view text;
        int expected;
    };
    const std::vector<Case> cases = {
        {u"b", u"abcb", 4}, {u"bc", u"abcbc", 4}, {u"aa", u"aaa", 2}, {u"abc", u"abc", 1},
        {u"x", u"abc", 0},  {u"abcd", u"abc", 0}, {u"", u"abc", 0},   {u"a", u"", 0},
        {u"B", u"abcb", 0}, {u"ä", u"äaä", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastPos(c.pattern, c.text), c.expected)
            << NarrowName(c.pattern) << " in " << NarrowName(c.text);
    }
}

// Only Mar, May, Oct and Dec change, to Mär, Mai, Okt and Dez; the other eight abbreviations are
// the same in German. The result has a fixed case, so "mAr" becomes "Mär". Matches inside words
// count as well: "Marmaray" holds two and becomes "MärMäray". Each replacement is as long as what
// it replaces, so the text keeps its length.
TEST(LocaliseMonthNames, ReplacesEnglishAbbreviationsIgnoringCase) {
    struct Case {
        std::u16string_view text;
        std::u16string_view expected;
    };
    // "MMar" and "MaMar" check that a started match that breaks off does not swallow the "M" of
    // the real one behind it, and "Ma" that a text ending within a name is left alone.
    const std::vector<Case> cases = {
        {u"15 Mar 2005", u"15 Mär 2005"},
        {u"mar MAR mAr", u"Mär Mär Mär"},
        {u"May Oct Dec", u"Mai Okt Dez"},
        {u"Jan Feb Apr Jun Jul Aug Sep Nov", u"Jan Feb Apr Jun Jul Aug Sep Nov"},
        {u"Marmaray December", u"MärMäray Dezember"},
        {u"MMar DecDec", u"MMär DezDez"},
        {u"MÄR Mär März", u"MÄR Mär März"},
        {u"Mar \u20ac\u4e2d", u"Mär \u20ac\u4e2d"},
        {u"Ma", u"Ma"},
        {u"xdEc", u"xDez"},
        {u"MaMar", u"MaMär"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaliseMonthNames(std::u16string(c.text)), c.expected) << NarrowName(c.text);
    }
}

}  // namespace
}  // namespace solvane
