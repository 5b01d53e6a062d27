/*
 * Runs solvane-cli inside the test process and compares its exit status, its output and its error
 * text with the exact German or JSON text expected. The tests write sample mails into a temporary
 * folder, dated either on kMailDate or three days later at kLater, so the expected listings and
 * counts follow from the kind and date of the files. Most runs go through Cli, which captures both
 * streams; tests that need a progress line or a broken stream call RunCli directly. The expected
 * statuses are 0 for a completed run, 2 for bad usage or a path that can't be used, and 1 when the
 * output can't be written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "os/Folders.h"
#include "tests/cli/CliRun.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

// 72 hours are exactly 3 days, which the threshold rows rely on: 3 exceeds 2 but does not exceed
// 3.
const CivilDateTime kLater = HoursAfter(kMailDate, 72);
// The total counts the mail files found, whether or not they differ: a, b and c in the folder
// itself, and d as the fourth once subfolders are included.
const std::string kTotal3 = "EML-Dateien gesamt: 3\n";
const std::string kTotal4 = "EML-Dateien gesamt: 4\n";

// The text is compared byte for byte: this line has a colon after "Bei", while the one for restore
// has none and ends with a space before its line break.
std::string CheckLine(int n) {
    return "Bei: " + std::to_string(n) +
           " EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.\n";
}
std::string RestoreLine(int n) {
    return "Bei " + std::to_string(n) + " EML-Dateien das original Mail-Sende-Datum gesetzt. \n";
}

// a: Received, 3 days off; b: Date, 3 days off; c: Date, on its mail date;
// sub/d: Date, 3 days off; plus files that are no mail files.
class CliFolderTest : public ::testing::Test {
  protected:
    // Declared first because members are initialized in order and the paths below are written into
    // this folder. GoogleTest builds a new fixture for each test, so a restore in one test can't
    // change the dates another one sees.
    TempDir dir;
    std::string a = WriteSampleMail(dir, "a.eml", SampleKind::Received, kLater);
    std::string b = WriteSampleMail(dir, "b.eml", SampleKind::Date, kLater);
    std::string c = WriteSampleMail(dir, "c.eml", SampleKind::Date, kMailDate);
    std::string d = WriteSampleMail(dir, "sub/d.eml", SampleKind::Date, kLater);
    // Has the content and the wrong date of a mail but not the extension, so it must stay out of
    // the totals, the lists and the restore.
    std::string notes = WriteSampleMail(dir, "notes.txt", SampleKind::Date, kLater);
};

TEST_F(CliFolderTest, CheckListsDifferingFilesAndChangesNothing) {
    const CliRun flat = Cli({"check", dir.path()});
    EXPECT_EQ(flat.status, 0);
    // c is counted in the total but not listed, because it already has its mail date.
    EXPECT_EQ(flat.out, a + "\n" + b + "\n" + kTotal3 + CheckLine(2));
    EXPECT_EQ(flat.err, "");

    const CliRun deep = Cli({"check", "-r", dir.path()});
    EXPECT_EQ(deep.out, a + "\n" + b + "\n" + d + "\n" + kTotal4 + CheckLine(3));
    // A check only reports, so the differing files and the text file must still have the date they
    // were written with.
    for (const auto& path : {a, b, d, notes}) {
        EXPECT_EQ(ModifiedSeconds(path), LocalSeconds(kLater)) << path;
    }
}

TEST_F(CliFolderTest, RestoreSetsDatesListsDateHeaderFilesAndFindsNothingTheSecondTime) {
    // The slash at the end of the folder must not show up as a doubled separator in the listed
    // paths.
    const CliRun first = Cli({"restore", "--recurse", dir.path() + "/"});
    EXPECT_EQ(first.status, 0);
    // Three files get their date back but only two are listed: a is dated by its Received header,
    // and restore lists just the files dated by their Date header. c needs no change and is not
    // counted.
    EXPECT_EQ(first.out, b + "\n" + d + "\n" + kTotal4 + RestoreLine(3));
    EXPECT_EQ(first.err, "");
    for (const auto& path : {a, b, c, d}) {
        EXPECT_EQ(ModifiedSeconds(path), LocalSeconds(kMailDate)) << path;
    }
    EXPECT_EQ(ModifiedSeconds(notes), LocalSeconds(kLater));

    // After the first run all four mails have their mail date, so nothing is left to set; the
    // total still counts them.
    const CliRun second = Cli({"restore", "-r", dir.path()});
    EXPECT_EQ(second.out, kTotal4 + RestoreLine(0));
}

TEST_F(CliFolderTest, DaysSetTheThreshold) {
    struct Row {
        std::vector<std::string> options;
        int differing;
    };
    // A file counts as differing only if its days exceed the threshold. a and b are 3 days off and
    // c is 0: a threshold of 2 gives 2 files, 3 gives none and -1 gives all three. No option gives
    // the same result as 2. The rows also cover the attached, separate and "=" spellings, a plus
    // sign, and both ends of the 32-bit range.
    const std::vector<Row> rows = {
        {{}, 2},
        {{"-d", "2"}, 2},
        {{"-d3"}, 0},
        {{"--days", "+2"}, 2},
        {{"--days=-1"}, 3},  // c differs by 0 days, which exceeds -1
        {{"-d", "-2147483648"}, 3},
        {{"-d", "2147483647"}, 0},
        // However many files are read at once, the result is the same.
        {{"-j", "1", "-d", "-1"}, 3},
        {{"-j1"}, 2},
        {{"--jobs", "3", "--days=-1"}, 3},
        {{"--jobs=256"}, 2},
        {{"--jobs=1024"}, 2},
    };
    // A check changes no file, so one set of mails serves all rows.
    for (const auto& row : rows) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        args.push_back(dir.path());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0);
        // Only the end is compared, since the paths listed before it vary with the threshold.
        EXPECT_TRUE(run.out.ends_with(kTotal3 + CheckLine(row.differing))) << run.out;
    }
}

// The lists are kept as UTF-8 and, while a progress line stands on the terminal, written
// after the pass: every name must come out as it is, in the same order either way.
TEST(CliTest, ListsEveryNameAsItIsWithOrWithoutAProgressLine) {
    TempDir dir;
    std::vector<std::string> names = {"plain.eml", "B\xC3\xBCro \xC3\xA4.eml",
                                      "\xE2\x82\xAC \xF0\x9F\x93\xA7.eml"};
#ifndef _WIN32
    // On other systems a file name is a row of bytes, so this one must come out unchanged although
    // it is no valid UTF-8.
    names.push_back("Gr\xFC\xDF.eml");  // Latin-1, not UTF-8
#endif
    // std::string compares its bytes as unsigned, so names that start with a byte above 0x7F come
    // after "plain.eml". The listing is expected in this order.
    std::sort(names.begin(), names.end());
    std::string expected;  // the paths as the collection spells them
    for (const std::string& name : names) {
        expected += WriteSampleMail(dir, name, SampleKind::Date, kLater) + "\n";
    }
    const std::string total = "EML-Dateien gesamt: " + std::to_string(names.size()) + "\n";
    const int count = static_cast<int>(names.size());
    for (const std::string command : {"check", "restore"}) {
        for (const bool progress : {false, true}) {
            // Written anew each time: the restore puts the dates back.
            for (const std::string& name : names) {
                WriteSampleMail(dir, name, SampleKind::Date, kLater);
            }
            std::ostringstream out, err;
            // The last argument switches the progress line on, which the Cli helper has no
            // parameter for. The text in `out` must be the same with and without it.
            EXPECT_EQ(RunCli({command, dir.path()}, out, err, progress), 0);
            EXPECT_EQ(out.str(), expected + total +
                                     (command == "check" ? CheckLine(count) : RestoreLine(count)))
                << command << (progress ? " with progress" : "");
        }
    }
}

// The list names the file being evaluated, written as the file list keeps it: with mixed
// outcomes in a row, many readers and a progress line, each listed path is still the one
// whose result it is.
TEST(CliTest, ListsExactlyTheFilesWithAResult) {
    // Five kinds against a date pattern that repeats after three files: within 15 files each kind
    // occurs both with and without a difference, and listed and unlisted files alternate
    // irregularly.
    static constexpr SampleKind kKinds[] = {SampleKind::Received, SampleKind::Date,
                                            SampleKind::NoDate, SampleKind::ReceivedFallback,
                                            SampleKind::UnparsableDate};
    struct Mail {
        std::string name;
        SampleKind kind;
        bool later;  // dated after its mail date, so it differs
    };
    std::vector<Mail> mails;
    for (int i = 0; i < 40; ++i) {
        // Starting at 100 keeps the numbers at three digits, m100 to m139, so the order by name is
        // the order of this vector, in which the expected list is built.
        mails.push_back(
            {"m" + std::to_string(100 + i) + "\xC3\xA4.eml", kKinds[i % 5], i % 3 != 0});
    }
    const auto write = [&](const TempDir& dir) {
        for (const Mail& mail : mails) {
            WriteSampleMail(dir, mail.name, mail.kind, mail.later ? kLater : kMailDate);
        }
    };
    // The kinds that yield a usable mail date. The other two can't be compared with the file's
    // date, so they are never listed, however they are dated.
    const auto dated = [](SampleKind kind) {
        return kind != SampleKind::NoDate && kind != SampleKind::UnparsableDate;
    };
    for (const std::string command : {"check", "restore"}) {
        for (const std::string jobs : {"1", "16"}) {
            for (const bool progress : {false, true}) {
                SCOPED_TRACE(command + " -j " + jobs + (progress ? " with progress" : ""));
                // A new folder for each combination, because a restore changes the dates the next
                // run would depend on.
                const TempDir dir;
                write(dir);
                std::string expected;
                for (const Mail& mail : mails) {
                    // A check lists the later files of the three dated kinds, a restore only those
                    // of kind Date. For i = 1 (Date, later) both list m101; for i = 5 (Received,
                    // later) only the check lists m105; i = 6 (Date, but on its mail date) is in
                    // neither list.
                    const bool listed = mail.later && dated(mail.kind) &&
                                        (command == "check" || mail.kind == SampleKind::Date);
                    if (listed) expected += dir / mail.name + "\n";
                }
                std::ostringstream out, err;
                EXPECT_EQ(RunCli({command, "-j", jobs, dir.path()}, out, err, progress), 0);
                // Compares the whole list and the total behind it, so a missing, extra or swapped
                // path fails; the summary line after them is left open.
                EXPECT_TRUE(out.str().starts_with(expected + "EML-Dateien gesamt: 40\n"))
                    << out.str();
            }
        }
    }
}

std::string CurrentFolder() {
    return std::filesystem::current_path().string();
}

// Runs in `folder` as the current folder and goes back afterwards.
class InFolder {
  public:
    // previous_ is set before the body changes the folder, so it holds the folder to go back to.
    explicit InFolder(const std::string& folder) : previous_(CurrentFolder()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() {
        // The overload with an error code doesn't throw; an exception leaving a destructor would
        // end the test program.
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    // A copy would change the current folder a second time when it is destroyed.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::string previous_;
};

TEST(CliTest, RelativeFoldersListFullPaths) {
    TempDir dir;
    WriteSampleMail(dir, "-mails/x.eml", SampleKind::Date, kLater);
    // Declared after `dir`, so it is destroyed first and the process has left the temporary folder
    // before that object goes away.
    const InFolder inside(dir.path());
    const std::string sep(1, os::kPathSeparator);
    // Built from the current folder as the system reports it, which can be spelled differently
    // from dir.path(), for example behind a symbolic link.
    const std::string listed = CurrentFolder() + sep + "-mails" + sep + "x.eml\n";
    // A folder name that starts with a dash needs "--" before it or "./" in front, or it would be
    // read as an option. All three calls must list the same full path, without "./" or a doubled
    // separator.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"check", "--", "-mails"}, {"check", "./-mails/"}, {"check", "-r", "."}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, listed + "EML-Dateien gesamt: 1\n" + CheckLine(1));
    }
}

TEST(CliTest, AFolderWithoutMailFilesSaysSo) {
    TempDir dir;
    // A valid Date header doesn't make a mail file: the extension is wrong.
    dir.Write("notiz.txt", "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n");
    // The extension is right, but a folder is not a mail file either.
    dir.MakeFolder("unten.eml");
    for (const char* command : {"check", "restore"}) {
        const CliRun run = Cli({command, dir.path()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "Es befinden sich keine eml-Dateien im angegebenen Ordner!\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliTest, BadUsageAndMissingFoldersExitWithTwo) {
    TempDir dir;
    const std::string file = WriteSampleMail(dir, "a.eml", SampleKind::Date, kLater);
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // The values lie just outside what is accepted: 2147483648 is one above the largest day count,
    // 0 and 1025 enclose the 1 to 1024 readers. Options are refused per command too, as explain
    // has no -r.
    const std::vector<Row> rows = {
        {{}, "Kein Befehl angegeben."},
        {{"frobnicate"}, "Unbekannter Befehl: frobnicate"},
        {{"--frob"}, "Unbekannte Option: --frob"},
        {{"check"}, "Kein Ordner angegeben."},
        {{"check", "-x", dir.path()}, "Unbekannte Option: -x"},
        {{"check", dir.path(), "-d"}, "Die Option -d braucht eine Anzahl Tage."},
        {{"check", "-d", "abc", dir.path()}, "Ungültige Anzahl Tage: \"abc\""},
        {{"check", "--days=2147483648", dir.path()}, "Ungültige Anzahl Tage: \"2147483648\""},
        {{"restore", "-d", "1.5", dir.path()}, "Ungültige Anzahl Tage: \"1.5\""},
        {{"check", dir.path(), dir.path()}, "Bitte nur einen Ordner angeben."},
        {{"restore", ""}, "Der angegebene Ordnername ist leer."},
        {{"check", dir / "fehlt"}, "Den Ordner gibt es nicht: " + dir / "fehlt"},
        {{"restore", file}, "Das ist kein Ordner: " + file},
        {{"check", file}, "Das ist kein Ordner: " + file},
        {{"explain"}, "Keine Datei angegeben."},
        {{"explain", "-r", file}, "Unbekannte Option: -r"},
        {{"check", dir.path(), "--jobs"}, "Die Option --jobs braucht eine Anzahl Leser."},
        {{"check", "-j", "0", dir.path()},
         "Ungültige Anzahl Leser: \"0\" (erlaubt ist eine ganze Zahl von 1 bis 1024)."},
        {{"restore", "--jobs=1025", dir.path()},
         "Ungültige Anzahl Leser: \"1025\" (erlaubt ist eine ganze Zahl von 1 bis 1024)."},
        {{"check", "-j", "2x", dir.path()},
         "Ungültige Anzahl Leser: \"2x\" (erlaubt ist eine ganze Zahl von 1 bis 1024)."},
    };
    for (const auto& row : rows) {
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, 2) << row.message;
        EXPECT_EQ(run.out, "");
        // Only the messages about days end with a quotation mark in the table; their common range
        // text is added here. The messages about readers already contain theirs.
        EXPECT_EQ(run.err, "solvane-cli: " + row.message +
                               (row.message.ends_with('"') ? " (erlaubt ist eine ganze Zahl von "
                                                             "-2147483648 bis 2147483647)."
                                                           : "") +
                               "\nHilfe: solvane-cli --help\n");
    }
    // Two of the rows name this file as the folder, one of them for a restore; it must not have
    // been touched.
    EXPECT_EQ(ModifiedSeconds(file), LocalSeconds(kLater));
}

TEST(CliTest, HelpAndVersion) {
    // In the last call "x" is no valid day count, yet --help wins and the status is 0 instead of
    // 2.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"check", "-d", "x", "--help"}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.starts_with("Aufruf:\n  solvane-cli check   [-r|--recurse]"));
        EXPECT_NE(run.out.find("solvane-cli explain [--maildir] DATEI..."), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    for (const auto& args : std::vector<std::vector<std::string>>{{"--version"}, {"-V"}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0);
        // regex_match covers the whole output: two numbers with a dot between them, one line break
        // and nothing else.
        EXPECT_TRUE(std::regex_match(run.out, std::regex("solvane-cli [0-9]+\\.[0-9]+\n")))
            << run.out;
    }
}

// A path as a JSON string holds it: only its backslashes (Windows' separators) need a
// second one here.
std::string InJson(const std::string& path) {
    std::string escaped;
    for (const char c : path) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

TEST(CliTest, ExplainWritesOneJsonObjectPerFile) {
    TempDir dir;
    // Dates are day counts with the time as a fraction: 10:20:30 is 37230 of 86400 seconds, or
    // 0.430902777... The file's 38429 minus the mail's 38426 gives the 3 days.
    const std::string date = "\"file_date\":38429.43090277778";
    struct Row {
        SampleKind kind;
        std::string fields;
    };
    // A date text that can't be parsed is still shown, with null for the mail date and the days;
    // without any date header the strategy and the text are null too. The file's own date is given
    // in all five rows. The fallback keeps the space at the end of its text.
    const std::vector<Row> rows = {
        {SampleKind::Received,
         "\"strategy\":\"received\",\"date_text\":\"15 M\xC3\xA4r 2005 10:20:30\","
         "\"mail_date\":38426.43090277778," +
             date + ",\"days\":3"},
        {SampleKind::ReceivedFallback,
         "\"strategy\":\"received-fallback\",\"date_text\":\"15 M\xC3\xA4r 2005 10:20:30 \","
         "\"mail_date\":38426.43090277778," +
             date + ",\"days\":3"},
        {SampleKind::Date,
         "\"strategy\":\"date\",\"date_text\":\"15 M\xC3\xA4r 2005 10:20:30\","
         "\"mail_date\":38426.43090277778," +
             date + ",\"days\":3"},
        {SampleKind::UnparsableDate,
         "\"strategy\":\"date\",\"date_text\":\"15 Foo 2005 10:20:30\",\"mail_date\":null," + date +
             ",\"days\":null"},
        {SampleKind::NoDate,
         "\"strategy\":null,\"date_text\":null,\"mail_date\":null," + date + ",\"days\":null"},
    };
    std::vector<std::string> args = {"explain"};
    std::string expected;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // args[0] is the command, so file i stands at args[i + 1], and the lines are expected in
        // the order of the arguments.
        args.push_back(WriteSampleMail(dir, std::to_string(i) + ".eml", rows[i].kind, kLater));
        expected += "{\"path\":\"" + InJson(args.back()) + "\"," + rows[i].fields + "}\n";
    }
    const CliRun found = Cli(args);
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, expected);
    EXPECT_EQ(found.err, "");

    // What is no file still gets its line; stderr says why, and the status is 2.
    const std::string none =
        "\",\"strategy\":null,\"date_text\":null,\"mail_date\":null,\"file_date\":0,"
        "\"days\":null}\n";
    args.push_back(dir / "fehlt.eml");
    expected += "{\"path\":\"" + InJson(args.back()) + none;
    args.push_back(dir.MakeFolder("ordner.eml"));
    expected += "{\"path\":\"" + InJson(args.back()) + none;
    // The first mail given once more: it gets a second, identical line, even after the two
    // arguments that failed.
    args.push_back(args[1]);
    expected += expected.substr(0, expected.find('\n') + 1);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "solvane-cli: Die Datei gibt es nicht: " + dir / "fehlt.eml" +
                           "\nsolvane-cli: Das ist ein Ordner, keine Datei: " + dir / "ordner.eml" +
                           "\n");
}

TEST(CliTest, ExplainEscapesNamesThatAreNotUtf8) {
#ifdef _WIN32
    // The skip returns from the test at run time; the code below it is still compiled on Windows.
    GTEST_SKIP() << "Windows names are UTF-16 and can't hold '\"'";
#endif
    TempDir dir;
    const std::string path =
        WriteSampleMail(dir, "Gr\xFC\xDF \"Anna\".eml", SampleKind::Date, kMailDate);
    const CliRun run = Cli({"explain", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("{\"path\":\"" + dir.path() +
                                    "/Gr\\udcfc\\udcdf \\\"Anna\\\".eml\",\"strategy\":\"date\""))
        << run.out;
    EXPECT_TRUE(run.out.ends_with(",\"days\":0}\n")) << run.out;
}

// A stream without a buffer is in a failed state from the start. The status must be 1 even though
// the command itself was valid, and the reason goes to the error stream, which still works.
TEST(CliTest, AFailedOutputIsAnError) {
    std::ostream out(nullptr);  // every write fails
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--version"}, out, err), 1);
    EXPECT_EQ(err.str(), "solvane-cli: Die Ausgabe ließ sich nicht schreiben.\n");
}

}  // namespace
}  // namespace solvane::testing
