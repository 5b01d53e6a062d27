// solvane-cli with the RFC 5322 date rules (--rfc5322), and the hint without them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "passes/Journal.h"
#include "passes/Passes.h"
#include "tests/cli/CliRun.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/ProviderMails.h"
#include "tests/support/TempDir.h"
#include "texts/Outcome.h"

namespace solvane::testing {
namespace {

// The tests run at UTC+1: 2023-09-19T18:36:33Z is 19:36:33 there.
constexpr CivilDateTime kGmailLocal{2023, 9, 19, 19, 36, 33};
constexpr CivilDateTime kOutlookLocal{2023, 9, 19, 19, 36, 45};
constexpr std::time_t kGmailUtc = 1'695'148'593;
constexpr std::time_t kOutlookUtc = 1'695'148'605;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CliRfc5322, ExplainGivesTheMomentTheHeaderNamesOrAReason) {
    const TempDir dir;
    const auto write = [&](std::string_view name, const std::string& bytes) {
        const std::string path = dir.Write(name, bytes);
        SetLocalMTime(path, HoursAfter(kGmailLocal, 72));
        return path;
    };
    struct Row {
        std::string path;
        std::vector<std::string> fields;  // each must stand in the line
    };
    const std::vector<Row> rows = {
        {write("gmail.eml", GmailMail()),
         {R"("strategy":"rfc-date")", R"("date_text":"Tue, 19 Sep 2023 20:36:33 +0200")",
          R"("days":3)", R"("mail_utc":"2023-09-19T18:36:33Z","reason":null})"}},
        {write("outlook.eml", OutlookMailWithoutDate()),
         {R"("strategy":"rfc-received")", R"("date_text":"Tue, 19 Sep 2023 18:36:45 +0000")",
          R"("mail_utc":"2023-09-19T18:36:45Z","reason":null})"}},
        // The sample's Date field (a day before its Received date) wins, zone included.
        {write("sample.eml", SampleMailBytes(SampleKind::Received)),
         {R"("strategy":"rfc-date")", R"("mail_utc":"2005-03-14T07:00:00Z")"}},
        // "Date: " in the body only: the classic rules, as a last resort, read it.
        {write("body.eml", "Subject: x\r\n\r\nDate: Tue, 15 Mar 2005 10:20:30 +0100\r\n"),
         {R"("strategy":"date")", R"("mail_utc":"2005-03-15T09:20:30Z","reason":null})"}},
        {write("refused.eml", "Date: someday soon\r\n" + Str(kTail)),
         {R"("strategy":"rfc-date","date_text":"someday soon","mail_date":null)",
          R"("days":null,"mail_utc":null,"reason":"refused"})"}},
        {write("none.eml", Str(kTail)),
         {R"("strategy":null)", R"("mail_utc":null,"reason":"no-date-text"})"}},
        {dir / "missing.eml", {R"("mail_utc":null,"reason":"unreadable"})"}},
    };
    std::vector<std::string> args = {"explain", "--rfc5322"};
    for (const Row& row : rows) args.push_back(row.path);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);  // for the missing file
    const std::vector<std::string> lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const std::string& field : rows[i].fields) {
            EXPECT_NE(lines[i].find(field), std::string::npos) << field << "\n" << lines[i];
        }
    }
    // Without the option: the classic rules, and the lines as they always were.
    const CliRun classic = Cli({"explain", rows[0].path, rows[2].path});
    const std::vector<std::string> classicLines = SplitLines(classic.out);
    ASSERT_EQ(classicLines.size(), 2U);
    EXPECT_NE(classicLines[0].find(R"("mail_date":null)"), std::string::npos);
    EXPECT_NE(classicLines[1].find(R"("strategy":"received")"), std::string::npos);
    for (const std::string& line : classicLines) {
        EXPECT_EQ(line.find("mail_utc"), std::string::npos) << line;
    }
}

// A check and a restore with the RFC 5322 rules: the Date field's mail is listed, the Received
// field's is set and counted but not listed, each file gets the moment its header names. The
// same pass with the classic rules finds neither and says so on stderr.
TEST(CliRfc5322, PassesDateTheMailsAndTheClassicRulesHintAtThem) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const std::string gmail = dir.Write("in/gmail.eml", GmailMail());
    const std::string outlook = dir.Write("in/outlook.eml", OutlookMailWithoutDate());
    const std::string none = dir.Write("in/none.eml", Str(kTail));
    SetLocalMTime(gmail, HoursAfter(kGmailLocal, 72));
    SetLocalMTime(outlook, HoursAfter(kOutlookLocal, 72));
    SetLocalMTime(none, HoursAfter(kOutlookLocal, 72));
    const std::string total = "EML-Dateien gesamt: 3\n";

    const CliRun classic = Cli({"check", dir / "in"});
    EXPECT_EQ(classic.status, 0);
    EXPECT_EQ(classic.out,
              total + "Bei: 0 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.\n");
    EXPECT_EQ(classic.err,
              "solvane-cli: Hinweis: 3 Mails ohne Datum; nach RFC 5322 (--rfc5322) ließen "
              "sich 2 davon datieren.\n");

    const CliRun check = Cli({"check", "--rfc5322", dir / "in"});
    EXPECT_EQ(check.err, "");
    EXPECT_NE(check.out.find(gmail + "\n"), std::string::npos);
    EXPECT_NE(check.out.find(outlook + "\n"), std::string::npos);
    EXPECT_TRUE(check.out.ends_with(
        total + "Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.\n"))
        << check.out;

    const std::string report = dir / "report.csv";
    const CliRun restore = Cli({"restore", "--rfc5322", "--report", report, dir / "in"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.out,
              gmail + "\n" + total + "Bei 2 EML-Dateien das original Mail-Sende-Datum gesetzt. \n");
    // The moment the header names, at the 2 seconds of the packed date.
    EXPECT_EQ(ModifiedSeconds(gmail), kGmailUtc - 1);
    EXPECT_EQ(ModifiedSeconds(outlook), kOutlookUtc - 1);

    const std::optional<std::string> rows = os::ReadWholeFile(report);
    ASSERT_TRUE(rows.has_value());
    EXPECT_NE(rows->find(gmail + ",rfc-date,2023-09-19T19:36:33,2023-09-22T19:36:32,3,set,\r\n"),
              std::string::npos)
        << *rows;
    EXPECT_NE(rows->find(outlook + ",rfc-received,2023-09-19T19:36:45,2023-09-22T19:36:44,3,set,"),
              std::string::npos)
        << *rows;
    EXPECT_NE(rows->find(none + ",,,2023-09-22T19:36:44,,no-date,no-date-text\r\n"),
              std::string::npos)
        << *rows;

    // The journal names the rules; an undo puts both files back.
    const std::string journal = NewestOpenJournal(os::JournalFolder());
    const std::optional<Journal> read = ReadJournal(journal);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->rules, DateRules::Rfc5322);
    EXPECT_EQ(Cli({"restore", "--rfc5322", dir / "in"}).out,
              total + "Bei 0 EML-Dateien das original Mail-Sende-Datum gesetzt. \n");
    EXPECT_EQ(Cli({"undo"}).status, 0);
    EXPECT_EQ(ModifiedSeconds(gmail), LocalSeconds(HoursAfter(kGmailLocal, 72)));
    EXPECT_EQ(ModifiedSeconds(outlook), LocalSeconds(HoursAfter(kOutlookLocal, 72)));
}

TEST(CliRfc5322, TheHintGroupsItsNumbersAndSpeaksOfOneMail) {
    PassCounters counters;
    EXPECT_EQ(RfcHintText(counters, u"--rfc5322"), u"");
    counters.UndatedCount = 6041;
    counters.RfcDatableCount = 6039;
    EXPECT_EQ(RfcHintText(counters, u"--rfc5322"),
              u"6\u00a0041 Mails ohne Datum; nach RFC 5322 (--rfc5322) ließen sich 6\u00a0039 "
              u"davon datieren.");
    counters.UndatedCount = 1;
    counters.RfcDatableCount = 1;
    EXPECT_EQ(RfcHintText(counters, u"x"),
              u"1 Mail ohne Datum; nach RFC 5322 (x) ließe sich 1 datieren.");
    counters.UndatedCount = 1'234'567;
    counters.RfcDatableCount = 100;
    EXPECT_EQ(RfcHintText(counters, u"x"),
              u"1\u00a0234\u00a0567 Mails ohne Datum; nach RFC 5322 "
              u"(x) ließen sich 100 davon datieren.");
}

}  // namespace
}  // namespace solvane::testing
