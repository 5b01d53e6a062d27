/*
 * Runs check and restore passes over sample mails in a temporary folder, then compares the fake
 * host's record, the counters and the files' dates with what is expected. Tests that use mails
 * write them first, hand their paths to the host with SetLines and only then call RunPass. The
 * host gathers results, labels, progress and the order of calls, and its settings decide the
 * threshold and when to stop. The label texts are spelled out here apart from the production code,
 * so a changed wording shows up as a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "passes/Passes.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"
#include "texts/Outcome.h"

namespace solvane::testing {
namespace {

// 72 hours make a difference of 3 days, so a mail with this file date differs at threshold 0 but
// not at threshold 5.
const CivilDateTime kThreeDaysLater = HoursAfter(kMailDate, 72);

// The label after a completed check. It has a colon after "Bei", which the restore label lacks.
std::string CheckText(int n) {
    return "Bei: " + std::to_string(n) + " EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.";
}
// The trailing space belongs to the expected label. The number starts at index 4, right after "Bei
// ", and the overflow test relies on that position.
std::string RestoreText(int n) {
    return "Bei " + std::to_string(n) + " EML-Dateien das original Mail-Sende-Datum gesetzt. ";
}

// One mail whose file date lies 3 days after its send date, at threshold 0.
struct StrategyRow {
    const char* name;
    SampleKind kind;
    PassKind pass;
    bool readOnly;
    // Whether the path stands in the host's results after the pass. This is separate from dateSet:
    // a restored mail may be unlisted, and a listed one may keep its old date.
    bool listed;
    bool dateSet;
    int differing;
    int set;
    // Dates set by way of the fallback strategy are counted here and not in set, so a restored
    // fallback mail gives 0 and 1.
    int setFallback;
};

TEST(PassTest, WhatEachPassDoesWithADifferingFileByStrategy) {
    using enum SampleKind;
    const PassKind C = PassKind::Check, R = PassKind::Restore;
    // A check lists every kind of differing mail, while a restore lists only the Date kind,
    // whether or not the file could be set. Read-only files still count as differing but keep
    // their date. Mails without a usable date count as nothing, although the file date is three
    // days off.
    const std::vector<StrategyRow> rows = {
        {"check received", Received, C, false, true, false, 1, 0, 0},
        {"check fallback", ReceivedFallback, C, false, true, false, 1, 0, 0},
        {"check date", Date, C, false, true, false, 1, 0, 0},
        {"restore received", Received, R, false, false, true, 1, 1, 0},
        {"restore fallback", ReceivedFallback, R, false, false, true, 1, 0, 1},
        {"restore date", Date, R, false, true, true, 1, 1, 0},
        {"restore read-only received", Received, R, true, false, false, 1, 0, 0},
        {"restore read-only fallback", ReceivedFallback, R, true, false, false, 1, 0, 0},
        {"restore read-only date", Date, R, true, true, false, 1, 0, 0},
        {"check unparsable", UnparsableDate, C, false, false, false, 0, 0, 0},
        {"restore unparsable", UnparsableDate, R, false, false, false, 0, 0, 0},
        {"restore no date", NoDate, R, false, false, false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = WriteSampleMail(dir, "mail.eml", row.kind, kThreeDaysLater);
        if (row.readOnly) MakeReadOnly(path);
        FakeHost host;
        host.SetLines({path}, dir.path());
        // The caller supplies the total; the pass fills in the other counters.
        PassCounters counters{.TotalCount = 1};

        RunPass(row.pass, host, counters, host.folder);

        EXPECT_EQ(host.results,
                  row.listed ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(ModifiedSeconds(path), LocalSeconds(row.dateSet ? kMailDate : kThreeDaysLater));
        EXPECT_EQ(counters.DifferingCount, row.differing);
        EXPECT_EQ(counters.SetCount, row.set);
        EXPECT_EQ(counters.SetCountFallback, row.setFallback);
        // The restore label shows both set counters added up: the received row gives 1 + 0 and the
        // fallback row 0 + 1, and both read "Bei 1".
        EXPECT_EQ(host.resultLabel, row.pass == C ? CheckText(row.differing)
                                                  : RestoreText(row.set + row.setFallback));
        // A restore may change the file's date but not one byte of its content.
        EXPECT_EQ(SampleMailBytes(row.kind), ReadAll(path));
    }
}

// A file differs when its age against the mail, rounded to whole days, is strictly greater than
// the threshold. The sign counts: 72 hours before the mail is -3, which exceeds -4 but neither -3
// nor 0.
TEST(PassTest, ThresholdBoundaries) {
    struct Row {
        int hoursAfterMail;
        std::int32_t threshold;
        bool differs;
    };
    // The two half-day rows together pin the rounding. Rounding halves up would turn 12 hours into
    // 1 and make it differ at 0; cutting off the fraction would turn 36 hours into 1, which no
    // longer exceeds 1.
    const std::vector<Row> rows = {
        {24, 0, true},   {24, 1, false},  // difference 1
        {0, -1, true},   {0, 0, false},   // difference 0
        {-72, -4, true}, {-72, -3, false},
        {-72, 0, false}, {12, 0, false},  // half a day rounds to the even 0
        {36, 1, true},                    // one and a half days round to 2
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.hoursAfterMail) + "h, threshold " +
                     std::to_string(row.threshold));
        TempDir dir;
        const std::string path = WriteSampleMail(dir, "a.eml", SampleKind::Date,
                                                 HoursAfter(kMailDate, row.hoursAfterMail));
        FakeHost host;
        host.SetLines({path}, dir.path());
        host.thresholds = {row.threshold};
        PassCounters counters;
        RunPass(PassKind::Check, host, counters, host.folder);
        EXPECT_EQ(counters.DifferingCount, row.differs ? 1 : 0);
        EXPECT_EQ(host.results.size(), row.differs ? 1u : 0u);
    }
}

TEST(PassTest, CallsTheHostInOrderAndWritesBothLabels) {
    TempDir dir;
    const std::string path = WriteSampleMail(dir, "a.eml", SampleKind::Date, kThreeDaysLater);
    FakeHost host;
    host.SetLines({path}, dir.path());
    // Seven does not match the single file on purpose: the total label must come from this
    // counter, not from the number of lines.
    PassCounters counters{.TotalCount = 7};
    RunPass(PassKind::Check, host, counters, host.folder);
    // Comparing the whole list fixes the order as well as the content: results are cleared before
    // Begin, added between Begin and End, and the caret and labels follow after End.
    const std::vector<std::string> expected = {
        "Clear",
        "Begin",
        "Add " + path,
        "End",
        "Caret",
        "Total EML-Dateien gesamt: 7",
        "Result Bei: 1 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.",
    };
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(counters.TotalCount, 7);
}

TEST(PassTest, EmptyFileListShowsTheMessageAndKeepsTheLabels) {
    for (const PassKind pass : {PassKind::Check, PassKind::Restore}) {
        FakeHost host;
        host.results = {"old result"};
        // Leftovers from an earlier pass. Even a pass that finds no files must reset the last
        // three to 0, while the total of 7 stays.
        PassCounters counters{
            .TotalCount = 7, .DifferingCount = 3, .SetCount = 2, .SetCountFallback = 1};
        EXPECT_EQ(RunPass(pass, host, counters, host.folder), PassEnd::NoFiles);
        // Old results are cleared before the message appears, and neither Begin nor End is called,
        // nor is a label written.
        const std::vector<std::string> expected = {"Clear",
                                                   "Message Sie haben keinen Ordner ausgewählt!"};
        EXPECT_EQ(host.calls, expected);
        EXPECT_TRUE(host.results.empty());
        EXPECT_EQ(host.totalLabel, "--");
        EXPECT_EQ(host.resultLabel, "--");
        EXPECT_EQ(counters.TotalCount, 7);
        EXPECT_EQ(counters.DifferingCount, 0);
        EXPECT_EQ(counters.SetCount, 0);
        EXPECT_EQ(counters.SetCountFallback, 0);
    }
}

TEST(PassTest, LinesThatNameNoMailFileAreSkipped) {
    TempDir dir;
    const std::string good = WriteSampleMail(dir, "good.eml", SampleKind::Date, kThreeDaysLater);
    FakeHost host;
    // Six lines that must be passed over: empty, plain text, a missing file, a folder, a folder
    // whose name ends in .eml, and blanks. The one real mail sits among them, so a skipped line
    // must not end the pass.
    host.SetLines({"", "irgendein getippter Text", dir / "fehlt.eml", dir.path(),
                   dir.MakeFolder("ordner.eml"), good, "   "},
                  dir.path());
    PassCounters counters;
    RunPass(PassKind::Restore, host, counters, host.folder);
    EXPECT_EQ(host.results, std::vector<std::string>{good});
    EXPECT_EQ(counters.DifferingCount, 1);
    EXPECT_EQ(counters.SetCount, 1);
    // Skipped lines advance the progress too, so it reports seven times and ends at 7 of 7
    // although one mail was handled.
    EXPECT_EQ(host.progress.back(), std::make_pair(std::size_t{7}, std::size_t{7}));
    EXPECT_EQ(host.progress.size(), 7u);
}

TEST(PassTest, ReadsTheThresholdForEveryFile) {
    TempDir dir;
    const std::string first = WriteSampleMail(dir, "1.eml", SampleKind::Date, kThreeDaysLater);
    const std::string second = WriteSampleMail(dir, "2.eml", SampleKind::Date, kThreeDaysLater);
    FakeHost host;
    host.SetLines({first, second}, dir.path());
    // The difference is 3 days for both mails: 3 is not above 5, but it is above 0. A threshold
    // read once and kept for the whole pass would list neither.
    host.thresholds = {5, 0};
    PassCounters counters;
    RunPass(PassKind::Check, host, counters, host.folder);
    EXPECT_EQ(host.results, std::vector<std::string>{second});
    EXPECT_EQ(host.thresholdReads, 2);
}

// A folder with every kind of mail: a restore, a second restore, then a check.
TEST(PassTest, RestoreTwiceThenCheck) {
    TempDir dir;
    const auto later = kThreeDaysLater;
    const std::string received = WriteSampleMail(dir, "a.eml", SampleKind::Received, later);
    const std::string fallback = WriteSampleMail(dir, "b.eml", SampleKind::ReceivedFallback, later);
    const std::string dated = WriteSampleMail(dir, "c.eml", SampleKind::Date, later);
    const std::string same = WriteSampleMail(dir, "d.eml", SampleKind::Date, kMailDate);
    const std::string bad = WriteSampleMail(dir, "e.eml", SampleKind::UnparsableDate, later);
    const std::string locked = WriteSampleMail(dir, "f.eml", SampleKind::Date, later);
    MakeReadOnly(locked);
    FakeHost host;
    host.SetLines({received, fallback, dated, same, bad, locked}, dir.path());
    PassCounters counters{.TotalCount = 6};

    // Four mails differ: the same-dated one is 0 days off and the unparsable one has no date to
    // compare. Of the four, received and dated are set directly, fallback by its own strategy, and
    // the locked one not at all, so the label says 2 + 1 = 3.
    RunPass(PassKind::Restore, host, counters, host.folder);
    EXPECT_EQ(host.results, (std::vector<std::string>{dated, locked}));
    EXPECT_EQ(counters.DifferingCount, 4);
    EXPECT_EQ(counters.SetCount, 2);
    EXPECT_EQ(counters.SetCountFallback, 1);
    EXPECT_EQ(host.totalLabel, "EML-Dateien gesamt: 6");
    EXPECT_EQ(host.resultLabel, RestoreText(3));

    // The same counters go in again, so this also shows that a pass starts them from 0 instead of
    // adding to the previous run. Only the locked mail still has its late date.
    RunPass(PassKind::Restore, host, counters, host.folder);
    EXPECT_EQ(host.results, std::vector<std::string>{locked});
    EXPECT_EQ(counters.DifferingCount, 1);
    EXPECT_EQ(counters.SetCount, 0);
    EXPECT_EQ(counters.SetCountFallback, 0);
    EXPECT_EQ(host.resultLabel, RestoreText(0));

    RunPass(PassKind::Check, host, counters, host.folder);
    EXPECT_EQ(host.results, std::vector<std::string>{locked});
    EXPECT_EQ(host.resultLabel, CheckText(1));
}

// A host whose threshold fails on its second read, as a window's own error would.
class FailingHost : public FakeHost {
  public:
    std::int32_t Threshold() override {
        // The count goes up before the throw, so the first file gets threshold 0 and the second
        // read fails.
        if (++thresholdReads == 2) throw std::runtime_error("host failure");
        return 0;
    }
};

TEST(PassTest, AnEscapingErrorClosesTheResultsAndLeavesLabelsAndCaret) {
    TempDir dir;
    const std::string first = WriteSampleMail(dir, "1.eml", SampleKind::Date, kThreeDaysLater);
    const std::string second = WriteSampleMail(dir, "2.eml", SampleKind::Date, kThreeDaysLater);
    FailingHost host;
    host.SetLines({first, second}, dir.path());
    PassCounters counters;
    EXPECT_THROW(RunPass(PassKind::Restore, host, counters, host.folder), std::runtime_error);
    // End must follow Begin even when an exception leaves the pass, but the caret and label calls
    // are left out.
    const std::vector<std::string> expected = {"Clear", "Begin", "Add " + first, "End"};
    EXPECT_EQ(host.calls, expected);
    // Work finished before the error stays: the first date is already restored, and the second
    // file is untouched because its threshold read failed.
    EXPECT_EQ(ModifiedSeconds(first), LocalSeconds(kMailDate));
    EXPECT_EQ(ModifiedSeconds(second), LocalSeconds(kThreeDaysLater));
    EXPECT_EQ(host.totalLabel, "--");
    EXPECT_EQ(host.resultLabel, "--");
}

// Six differing mails; the host asks to stop once `stopAfter` of them are done (0: before
// the first). Whether the files are read ahead or not, nothing after that file is listed or
// set.
TEST(PassTest, StopEndsThePassAfterTheCurrentFile) {
    struct Case {
        PassKind pass;
        int readers;
        std::size_t stopAfter;
    };
    // With 16 readers all six files may be read before the stop arrives, which is where a file too
    // many could slip through. The single-reader rows set the same expectation without that.
    const std::vector<Case> cases = {
        {PassKind::Check, 1, 2},    {PassKind::Check, 16, 2},   {PassKind::Restore, 1, 1},
        {PassKind::Restore, 16, 4}, {PassKind::Restore, 16, 5},
    };
    for (const Case& c : cases) {
        const bool check = c.pass == PassKind::Check;
        SCOPED_TRACE(std::string(check ? "check" : "restore") + ", readers " +
                     std::to_string(c.readers) + ", stop after " + std::to_string(c.stopAfter));
        TempDir dir;
        std::vector<std::string> paths;
        for (int i = 0; i < 6; ++i) {
            paths.push_back(WriteSampleMail(dir, std::to_string(i) + ".eml", SampleKind::Date,
                                            kThreeDaysLater));
        }
        FakeHost host;
        host.SetLines(paths, dir.path());
        host.stopAfter = c.stopAfter;
        PassCounters counters{.TotalCount = 6};

        EXPECT_EQ(RunPass(c.pass, host, counters, host.folder, c.readers), PassEnd::Stopped);

        const std::vector<std::string> done(paths.begin(),
                                            paths.begin() + static_cast<long>(c.stopAfter));
        EXPECT_EQ(host.results, done);
        EXPECT_EQ(host.progress.size(), c.stopAfter);
        EXPECT_EQ(host.stopAsks, c.stopAfter + 1);  // before the first file, after each
        const auto doneCount = static_cast<std::int32_t>(c.stopAfter);
        EXPECT_EQ(counters.DifferingCount, doneCount);
        // All six mails are of the Date kind, so restored files show up in SetCount alone.
        EXPECT_EQ(counters.SetCount, check ? 0 : doneCount);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool set = !check && i < c.stopAfter;
            EXPECT_EQ(ModifiedSeconds(paths[i]), LocalSeconds(set ? kMailDate : kThreeDaysLater))
                << paths[i];
        }
        const std::string n = std::to_string(c.stopAfter);
        EXPECT_EQ(host.totalLabel, "EML-Dateien gesamt: 6");
        EXPECT_EQ(host.resultLabel, "Abgebrochen nach " + n + " von 6 Dateien: bei " + n +
                                        (check ? " EML-Dateien Unterschiede gefunden."
                                               : " EML-Dateien das Datum gesetzt."));
        EXPECT_EQ(host.calls.back(), "Result " + host.resultLabel);
        // Third from the end, before the total and result labels: a stopped pass closes with the
        // same calls as a completed one, unlike one left by an exception.
        EXPECT_EQ(host.calls.end()[-3], "Caret");
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "End"), 1);
    }
}

// A stop asked for only after the last file finds nothing left to stop: the pass is done.
TEST(PassTest, StopAfterTheLastFileIsNoStop) {
    TempDir dir;
    const std::string a = WriteSampleMail(dir, "a.eml", SampleKind::Date, kThreeDaysLater);
    const std::string b = WriteSampleMail(dir, "b.eml", SampleKind::Date, kThreeDaysLater);
    // Both rounds can share the two files because a check leaves their dates alone.
    for (const int readers : {1, 16}) {
        FakeHost host;
        host.SetLines({a, b}, dir.path());
        host.stopAfter = 2;
        PassCounters counters;
        EXPECT_EQ(RunPass(PassKind::Check, host, counters, host.folder, readers), PassEnd::Done);
        EXPECT_EQ(host.results.size(), 2u);
        EXPECT_EQ(host.resultLabel, CheckText(2));
        // Asked before the first file and between the two, but not after the last. That is why the
        // pass ends as Done with the ordinary label.
        EXPECT_EQ(host.stopAsks, 2u);
    }
}

TEST(PassTest, RestoreLabelSumsBothCountersWithoutOverflow) {
    // The largest 32-bit value plus 1 is 2147483648, so the sum has to be formed in a wider type
    // or it would overflow.
    const PassCounters counters{.SetCount = 2'147'483'647, .SetCountFallback = 1};
    // RestoreText takes an int and cannot hold the sum, so the text for 0 is built and its one
    // digit at index 4 is replaced.
    EXPECT_EQ(NarrowName(ResultLabelText(PassKind::Restore, counters)),
              RestoreText(0).replace(4, 1, "2147483648"));
}

}  // namespace
}  // namespace solvane::testing
