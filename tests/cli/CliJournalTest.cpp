// solvane-cli's journal and report: restore and undo give every file its time back to the
// nanosecond, also after a restore killed half-way; undo leaves alone what changed since; a
// journal that can't be written stops the restore before any change; the report agrees with
// the printed labels.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "passes/Journal.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/MailTree.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/Fixtures.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

TEST(CliJournal, RestoreThenUndoGivesEveryFileItsTimeBackAndTheUndoCanBeUndone) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 40);
    const CliRun restore = Cli({"restore", "-r", dir / "mail"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(tree.Changed(), 30U);  // every mail but those without a date

    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_NE(undo.out.find("Bei 30 EML-Dateien das frühere Änderungsdatum wieder gesetzt.\n"),
              std::string::npos)
        << undo.out;
    tree.ExpectAsBefore();

    const CliRun journals = Cli({"journals"});
    EXPECT_EQ(journals.status, 0);
    const std::size_t restoreLine = journals.out.find("restore  30 Dateien  rückgängig gemacht");
    const std::size_t undoLine = journals.out.find("undo     30 Dateien  offen");
    EXPECT_NE(restoreLine, std::string::npos) << journals.out;
    EXPECT_NE(undoLine, std::string::npos) << journals.out;
    EXPECT_LT(restoreLine, undoLine);

    // Undoing the undo, its journal named, sets the mail dates again.
    const std::vector<std::string> all = ListJournals(os::JournalFolder());
    ASSERT_EQ(all.size(), 2U);
    const CliRun redo = Cli({"undo", all[1]});
    EXPECT_EQ(redo.status, 0) << redo.err;
    EXPECT_EQ(tree.Changed(), 30U);
    EXPECT_EQ(ModifiedSeconds(tree.paths[0]), LocalSeconds(kMailDate));
}

TEST(CliJournal, UndoLeavesAloneAFileChangedSinceAndNamesIt) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 8);
    ASSERT_EQ(Cli({"restore", "-r", dir / "mail"}).status, 0);
    SetTimes(tree.paths[1], tree.before[1].accessed, {1'700'000'000, 0});
    ASSERT_TRUE(os::RemoveFile(tree.paths[2]));

    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_NE(undo.out.find("Seither geändert, nicht zurückgesetzt: " + tree.paths[1] + "\n"),
              std::string::npos)
        << undo.out;
    EXPECT_NE(undo.out.find("Nicht mehr vorhanden: " + tree.paths[2] + "\n"), std::string::npos);
    EXPECT_NE(undo.out.find("Bei 4 EML-Dateien das frühere Änderungsdatum wieder gesetzt.\n"
                            "2 EML-Dateien seither geändert oder entfernt: belassen.\n"),
              std::string::npos)
        << undo.out;
    EXPECT_EQ(StatTimes(tree.paths[1]).modified.tv_sec, 1'700'000'000);
    for (const std::size_t i : {0U, 4U, 5U, 6U}) {
        EXPECT_TRUE(SameTime(StatTimes(tree.paths[i]).modified, tree.before[i].modified)) << i;
    }
    // Undone already: nothing is left.
    EXPECT_EQ(Cli({"undo", "--no-journal"}).status, 2);
}

// A file made read-only since the restore can't be put back: named on stderr with its
// reason, exit status 3, as for a restore; the others are put back all the same.
TEST(CliJournal, UndoEndsWithThreeWhereAFileCantBePutBack) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 4);
    ASSERT_EQ(Cli({"restore", "-r", dir / "mail"}).status, 0);
    MakeReadOnly(tree.paths[1]);
    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 3);
    EXPECT_NE(undo.err.find("solvane-cli: Bei 1 EML-Dateien ließ sich das Datum nicht setzen:\n"
                            "  schreibgeschützt (Datei oder Dateisystem): 1\n"),
              std::string::npos)
        << undo.err;
    EXPECT_NE(undo.out.find("Bei 2 EML-Dateien das frühere Änderungsdatum wieder gesetzt.\n"),
              std::string::npos);
    EXPECT_EQ(ModifiedSeconds(tree.paths[1]), LocalSeconds(kMailDate));
    EXPECT_TRUE(SameTime(StatTimes(tree.paths[0]).modified, tree.before[0].modified));
}

TEST(CliJournal, AJournalThatCantBeWrittenStopsTheRestoreBeforeAnyChange) {
    const TempDir dir;
    const std::string notAFolder = dir.Write("state", "");
    const JournalsIn home(notAFolder);
    const Tree tree(dir, 6);
    const CliRun restore = Cli({"restore", "-r", dir / "mail"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_EQ(restore.out, "");
    EXPECT_NE(restore.err.find("Das Journal lässt sich nicht anlegen"), std::string::npos)
        << restore.err;
    EXPECT_NE(restore.err.find("Es wurde keine Datei geändert."), std::string::npos);
    EXPECT_EQ(tree.Changed(), 0U);

    const CliRun without = Cli({"restore", "--no-journal", "-r", dir / "mail"});
    EXPECT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(tree.Changed(), 5U);
    EXPECT_EQ(Cli({"check", "--no-journal", dir / "mail"}).status, 2);
}

// The rows of a report file, without the header; the header checked.
std::vector<std::string> ReportRows(const std::string& path) {
    std::istringstream text(ReadAll(path));
    std::vector<std::string> rows;
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line, "path,strategy,mail_date,file_date,days,verdict,reason\r");
    while (std::getline(text, line)) rows.push_back(line);
    return rows;
}

std::size_t CountEnding(const std::vector<std::string>& rows, const std::string& end) {
    std::size_t n = 0;
    for (const std::string& row : rows) n += row.ends_with(end) ? 1U : 0U;
    return n;
}

TEST(CliJournal, TheReportHasARowForEveryMailAndAgreesWithTheLabels) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const CivilDateTime later = HoursAfter(kMailDate, 72);
    const std::string a = WriteSampleMail(dir, "in/a.eml", SampleKind::Date, later);
#ifdef _WIN32
    const std::string bName = "b,q.eml";  // no quotes in Windows names
    const std::string bQuoted = "\"" + dir / "in/b,q.eml" + "\",";
#else
    const std::string bName = "b,\"q\".eml";
    const std::string bQuoted = "\"" + dir / "in/b,\"\"q\"\".eml" + "\",";
#endif
    WriteSampleMail(dir, "in/" + bName, SampleKind::Received, later);
    const std::string c = WriteSampleMail(dir, "in/c.eml", SampleKind::ReceivedFallback, kMailDate);
    const std::string d = WriteSampleMail(dir, "in/d.eml", SampleKind::NoDate, later);
    const std::string e = WriteSampleMail(dir, "in/e.eml", SampleKind::UnparsableDate, later);
    const std::string f = WriteSampleMail(dir, "in/f.eml", SampleKind::Date, later);
    MakeReadOnly(f);
    const std::string report = dir / "report.csv";

    const CliRun check = Cli({"check", "--report", report, dir / "in"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("Bei: 3 EML-Dateien Unterschiede"), std::string::npos);
    // The list as the collection made it: in the order of the folder's listing.
    std::vector<std::string> rows = ReportRows(report);
    ASSERT_EQ(rows.size(), 6U);
    for (const std::string& path : {a, c, d, e, f}) {
        std::size_t found = 0;
        for (const std::string& row : rows) found += row.starts_with(path + ",") ? 1U : 0U;
        EXPECT_EQ(found, 1U) << path;
    }
    const std::vector<std::string> expected = {
        a + ",date,2005-03-15T10:20:30,2005-03-18T10:20:30,3,differs,\r",
        bQuoted + "received,2005-03-15T10:20:30,2005-03-18T10:20:30,3,differs,\r",
        c + ",received-fallback,2005-03-15T10:20:30,2005-03-15T10:20:30,0,within,\r",
        d + ",,,2005-03-18T10:20:30,,no-date,\r",
        e + ",date,,2005-03-18T10:20:30,,no-date,\r",
        f + ",date,2005-03-15T10:20:30,2005-03-18T10:20:30,3,differs,\r",
    };
    for (const std::string& row : expected) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
    }

    const CliRun restore = Cli({"restore", "--report=" + report, dir / "in"});
    EXPECT_EQ(restore.status, 3);
    EXPECT_NE(restore.out.find("Bei 2 EML-Dateien das original Mail-Sende-Datum gesetzt."),
              std::string::npos);
    rows = ReportRows(report);
    ASSERT_EQ(rows.size(), 6U);
    EXPECT_EQ(CountEnding(rows, ",set,\r"), 2U);
    EXPECT_EQ(CountEnding(rows, ",not-set,read-only\r"), 1U);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        f + ",date,2005-03-15T10:20:30,2005-03-18T10:20:30,3,not-set,read-only\r"),
              rows.end());

    EXPECT_EQ(Cli({"check", "--report", dir / "no/such/folder/r.csv", dir / "in"}).status, 1);
    // A mail is never taken for the report.
    const std::string mail = ReadAll(a);
    EXPECT_EQ(Cli({"check", "--report", a.substr(0, a.size() - 3) + "EML", dir / "in"}).status, 2);
    EXPECT_EQ(ReadAll(a), mail);
}

// Entries in the newest journal below `folder` other than `old`; 0 when there is none.
std::size_t EntriesOfNewest(const std::string& folder, const std::vector<std::string>& old) {
    const std::vector<std::string> journals = ListJournals(folder);
    if (journals.empty() || std::find(old.begin(), old.end(), journals.back()) != old.end()) {
        return 0;
    }
    const std::string text = ReadAll(journals.back());
    std::size_t entries = 0;
    for (std::size_t at = 0; (at = text.find("\nentry ", at)) != std::string::npos; ++at) {
        ++entries;
    }
    return entries;
}

// After a restore was ended (`when` says at which moment): an undo gives every file its
// time before. No journal to undo means the restore ended before it changed anything. False,
// with the failure added, when that isn't so.
bool UndoneAfterEnd(const Tree& tree, const std::string& when) {
    const std::size_t changed = tree.Changed();
    const CliRun undo = Cli({"undo", "--no-journal"});
    if (undo.status == 2) {
        EXPECT_EQ(changed, 0U) << undo.err;
    } else {
        EXPECT_EQ(undo.status, 0) << undo.err;
    }
    tree.ExpectAsBefore();
    if (!::testing::Test::HasFailure()) return true;
    ADD_FAILURE() << "ended at " << when << ", with " << changed << " files set";
    return false;
}

// Everything a restore leaves: what it printed, its report and its journal's entries with
// the folder written as "DIR", and the modification times on the disk.
struct RestoreResult {
    std::string out;
    std::string err;
    std::string report;
    std::string entries;
    std::vector<std::pair<long long, long>> times;
};

std::string WithoutFolder(std::string text, const std::string& folder) {
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) {
        text.replace(at, folder.size(), "DIR");
    }
    return text;
}

// However many files are read and set at once, a restore prints, reports and journals the
// same and leaves the same times on the disk, read-only files among them; one without its
// journal too, which journals nothing.
TEST(CliJournal, EveryNumberOfJobsGivesTheSameRestore) {
    for (const bool journaled : {true, false}) {
        std::vector<RestoreResult> results;
        for (const std::string jobs : {"1", "", "256"}) {
            SCOPED_TRACE((journaled ? "-j " : "--no-journal -j ") + jobs);
            const TempDir dir;
            const JournalsIn home(dir / "state");
            const Tree tree(dir, 300);
#ifndef _WIN32
            for (std::size_t i = 0; i < tree.paths.size(); i += 11) {
                ChangeMode(tree.paths[i], 0444);
            }
#endif
            std::vector<std::string> args = {"restore", "-r", "--report", dir / "report.csv"};
            if (!journaled) args.emplace_back("--no-journal");
            if (!jobs.empty()) args.insert(args.end(), {"-j", jobs});
            args.push_back(dir / "mail");
            const CliRun run = Cli(args);
            RestoreResult result;
            result.out = WithoutFolder(run.out, dir.path());
            result.err = WithoutFolder(run.err, dir.path());
            result.report =
                WithoutFolder(os::ReadWholeFile(dir / "report.csv").value_or(""), dir.path());
            for (const std::string& journal : ListJournals(os::JournalFolder())) {
                std::istringstream lines(os::ReadWholeFile(journal).value_or(""));
                for (std::string line; std::getline(lines, line);) {
                    // Without the check at its end, which sums the line with its real folder.
                    if (line.starts_with("entry ")) {
                        result.entries +=
                            WithoutFolder(line.substr(0, line.rfind(' ')), dir.path()) + "\n";
                    }
                }
            }
            for (const std::string& path : tree.paths) {
                const FileTimes now = StatTimes(path);
                result.times.emplace_back(static_cast<long long>(now.modified.tv_sec),
                                          static_cast<long>(now.modified.tv_nsec));
            }
            EXPECT_EQ(result.entries.empty(), !journaled);
            EXPECT_GT(tree.Changed(), 0U);
            results.push_back(std::move(result));
        }
        for (std::size_t i = 1; i < results.size(); ++i) {
            EXPECT_EQ(results[i].out, results[0].out);
            EXPECT_EQ(results[i].err, results[0].err);
            EXPECT_EQ(results[i].report, results[0].report);
            EXPECT_EQ(results[i].entries, results[0].entries);
            EXPECT_EQ(results[i].times, results[0].times);
        }
    }
}

#ifndef _WIN32

// A restore killed at some moment (SIGKILL, in a child process) and then undone gives every
// file its time before, exactly: whatever the pass had set was in the journal first. The
// kill comes once the journal holds so many entries (0: at once), a moment later or not;
// every outcome must end the same way.
TEST(CliJournal, ARestoreKilledAtAnyMomentIsUndoneExactly) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const std::string journals = dir / "state/solvane/journals";
    const Tree tree(dir, 1500);
    const std::string folder = dir / "mail";
    for (const std::size_t entries : {0U, 1U, 400U, 800U, 1100U}) {
        for (const int laterUs : {0, 500}) {
            const std::vector<std::string> old = ListJournals(journals);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                std::ostringstream out, err;
                ::_exit(RunCli({"restore", "-r", "-j", "4", folder}, out, err));
            }
            int status = 0;
            while (entries > 0 && EntriesOfNewest(journals, old) < entries &&
                   ::waitpid(child, &status, WNOHANG) == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(laterUs));
            ::kill(child, SIGKILL);
            (void)::waitpid(child, &status, 0);
            const std::string when =
                std::to_string(entries) + " entries + " + std::to_string(laterUs) + " us";
            if (!UndoneAfterEnd(tree, when)) return;
        }
    }
}

#else

// The same with TerminateProcess: a restore ended at some moment (once its journal holds so
// many entries, and a moment later) and then undone gives every file its time before,
// exactly.
TEST(CliJournal, ARestoreTerminatedAtAnyMomentIsUndoneExactly) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const std::string journals = dir / "state/Solvane/Journals";
    const Tree tree(dir, 600);
    const std::string folder = dir / "mail";
    const std::wstring program = CliProgram();
    for (const auto& [entries, laterMs] : {std::pair{0U, 0}, {1U, 0}, {1U, 15}, {300U, 40}}) {
        const std::vector<std::string> old = ListJournals(journals);
        std::wstring line = L"\"" + program + L"\" restore -r -j 4 \"" +
                            std::wstring(folder.begin(), folder.end()) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child))
            << ::GetLastError();
        while (entries > 0 && EntriesOfNewest(journals, old) < entries &&
               ::WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(laterMs));
        (void)::TerminateProcess(child.hProcess, 9);
        (void)::WaitForSingleObject(child.hProcess, INFINITE);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        const std::string when =
            std::to_string(entries) + " entries + " + std::to_string(laterMs) + " ms";
        if (!UndoneAfterEnd(tree, when)) return;
    }
}

#endif

}  // namespace
}  // namespace solvane::testing
