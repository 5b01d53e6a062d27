/*
 * Checks the parts of solvane-cli that need no mail files: JSON output, the parsing of days,
 * folders and options, the help text and the progress line. Most tests run a table of inputs and
 * expected results through one function. Two others take the program's own option table as the
 * measure, one for the parser and one for the synopsis of --help, so that the three cannot drift
 * apart. The progress tests set the time by hand through a fake clock instead of waiting. The
 * tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/Paths.h"
#include "cli/Arguments.h"
#include "cli/Cli.h"
#include "cli/Json.h"
#include "cli/Options.h"
#include "cli/ProgressMeter.h"

namespace solvane {
namespace {

TEST(JsonTest, StringsAreEscapedUtf8) {
    struct Row {
        std::u16string text;
        std::string json;
    };
    const std::vector<Row> rows = {
        {u"", R"("")"},
        {u"abc 15 Mär", "\"abc 15 M\xC3\xA4r\""},
        {u"a\"b\\c/", R"("a\"b\\c/")"},
        {u"\r\n\t\b\f", R"("\r\n\t\b\f")"},
        {u"\x01\x1F\x7F", "\"\\u0001\\u001f\x7F\""},
        {u"\u20AC\u0081", "\"\xE2\x82\xAC\xC2\x81\""},
        {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {u"b\xDCE9.eml", R"("b\udce9.eml")"},    // a byte of a Latin-1 name
        {u"\xD800x", R"("\ud800x")"},            // a high surrogate without its partner
        {u"\xDC00\xD800", R"("\udc00\ud800")"},  // a pair in the wrong order
    };
    for (const auto& row : rows) EXPECT_EQ(JsonString(row.text), row.json);
}

TEST(JsonTest, NumbersReadBackExactly) {
    // The shortest text that still gives the same double: 16 digits suffice here where the literal
    // has 17.
    EXPECT_EQ(JsonNumber(38426.430902777778), "38426.43090277778");
    EXPECT_EQ(JsonNumber(0.0), "0");
    EXPECT_EQ(JsonNumber(-1.25), "-1.25");
    // JSON has no notation for NaN or infinity, and writing them as such would make the whole line
    // unreadable to a parser.
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
    // Compared for equality, not nearness: a single lost bit fails. 1.0 / 3.0 has no finite binary
    // or decimal form, and 1e-7 may come out with an exponent.
    for (const double value : {38426.430914351851, 1.0 / 3.0, 73050.99999, -693593.5, 1e-7}) {
        EXPECT_EQ(std::strtod(JsonNumber(value).c_str(), nullptr), value);
    }
}

TEST(ArgumentsTest, DaysAreWholeInt32Numbers) {
    struct Row {
        const char* text;
        // Empty means refused. As an optional it stays distinct from 0, which is a valid number of
        // days.
        std::optional<std::int32_t> days;
    };
    // One sign at most, then digits to the very end: spaces, fractions, hex and exponents are
    // refused, not cut off at the first odd character. Both ends of the int32 range pass, and one
    // step beyond either is refused instead of wrapping round.
    const std::vector<Row> rows = {
        {"0", 0},
        {"7", 7},
        {"-3", -3},
        {"+2", 2},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1.5", std::nullopt},
        {"1,5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"zwei", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(ParseDays(row.text), row.days) << row.text;
}

TEST(ArgumentsTest, FoldersBecomeAbsoluteWithoutResolvingAnything) {
    struct Row {
        const char* folder;
        const char* current;
        const char* absolute;
    };
    // Empty parts, "." and a trailing separator go, but ".." stays: if /home/anna is a symbolic
    // link, /home/anna/../mails lies beside the link's target, and shortening the text to
    // /home/mails would name another folder. The last row shows that a byte which is not valid
    // UTF-8 passes through unchanged.
    const std::vector<Row> rows = {
        {"mails", "/home/anna", "/home/anna/mails"},
        {"./mails/", "/home/anna", "/home/anna/mails"},
        {".", "/home/anna", "/home/anna"},
        {"../mails", "/home/anna", "/home/anna/../mails"},
        {"-mails", "/home/anna", "/home/anna/-mails"},
        {"/a//b/./c/", "/home/anna", "/a/b/c"},
        {"/", "/home/anna", "/"},
        {"mails", "/", "/mails"},
        {"b\xE9", "/home/anna", "/home/anna/b\xE9"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AbsoluteFolder(row.folder, row.current, '/'), row.absolute) << row.folder;
        EXPECT_TRUE(IsAbsoluteFolder(row.absolute, '/')) << row.absolute;
    }
    EXPECT_FALSE(IsAbsoluteFolder("C:\\mails", '/'));  // a name like any other on POSIX
}

// The same with Windows' separator, where "/" separates too and roots are drives and shares.
TEST(ArgumentsTest, WindowsFoldersBecomeAbsoluteWithoutResolvingAnything) {
    struct Row {
        const char* folder;
        const char* current;
        const char* absolute;
    };
    // "/" becomes "\", and the double backslash that opens a share survives although empty parts
    // elsewhere are dropped. "C:\" keeps its backslash, since "C:" alone means the current folder
    // of that drive. "C:", "C:Post" and "\Post" are not joined to the current folder and count as
    // absolute here.
    const std::vector<Row> rows = {
        {"mails", "C:\\Users\\anna", "C:\\Users\\anna\\mails"},
        {".\\mails\\", "C:\\Users\\anna", "C:\\Users\\anna\\mails"},
        {"./mails/", "C:\\Users\\anna", "C:\\Users\\anna\\mails"},
        {".", "C:\\Users\\anna", "C:\\Users\\anna"},
        {"..\\mails", "C:\\Users\\anna", "C:\\Users\\anna\\..\\mails"},
        {"D:\\a\\\\b\\.\\c\\", "C:\\Users", "D:\\a\\b\\c"},
        {"d:/Post/2005", "C:\\Users", "d:\\Post\\2005"},
        {"C:\\", "D:\\x", "C:\\"},
        {"C:", "D:\\x", "C:"},
        {"C:Post", "D:\\x", "C:Post"},
        {"\\\\server\\share\\Post\\", "C:\\Users", "\\\\server\\share\\Post"},
        {"\\Post", "C:\\Users", "\\Post"},
        {"mails", "C:\\", "C:\\mails"},
        {"mails", "\\\\server\\share", "\\\\server\\share\\mails"},
        {"..", "\\\\server\\share\\", "\\\\server\\share\\.."},
        {"\\\\server\\share\\", "C:\\", "\\\\server\\share"},
        {"//server//share", "C:\\", "\\\\server\\share"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AbsoluteFolder(row.folder, row.current, '\\'), row.absolute) << row.folder;
        EXPECT_TRUE(IsAbsoluteFolder(row.absolute, '\\')) << row.absolute;
    }
    // With neither a drive nor a leading separator the path is relative and would be joined to the
    // current folder.
    EXPECT_FALSE(IsAbsoluteFolder("Post\\2005", '\\'));
}

// Each command takes exactly the options the table gives it, in their short and long forms,
// and refuses the others: the parser and --help, which lists the table, agree.
TEST(ArgumentsTest, EachCommandTakesTheOptionsOfTheTable) {
    struct Command {
        std::string_view name;
        unsigned bit;
        // What the command needs besides options, so that a missing or surplus operand is not the
        // reason for a refusal.
        std::vector<std::string> operands;
    };
    const std::vector<Command> commands = {
        {"check", kCheck, {"mails"}}, {"restore", kRestore, {"mails"}}, {"undo", kUndo, {}},
        {"journals", kJournals, {}},  {"explain", kExplain, {"a.eml"}},
    };
    // A value each option takes.
    const auto valueOf = [](const CommandLineOption& option) -> std::string {
        // The placeholder shown in the help decides which sample is valid: a number for N, a date
        // for DATUM. Other options get "x", as their values are free text to the parser.
        if (option.value == "N") return "1";
        if (option.value == "DATUM") return "2020-01-01";
        return "x";
    };
    for (const Command& command : commands) {
        for (const CommandLineOption& option : CommandLineOptions()) {
            std::vector<std::string_view> names = {option.longName};
            if (!option.shortName.empty()) names.push_back(option.shortName);
            for (const std::string_view name : names) {
                std::vector<std::string> args = {std::string(command.name)};
                // The Dovecot options go with --maildir.
                if (option.longName.starts_with("--dovecot")) args.emplace_back("--maildir");
                args.emplace_back(name);
                // An empty value marks a switch; giving it an argument would add a stray operand.
                if (!option.value.empty()) args.push_back(valueOf(option));
                args.insert(args.end(), command.operands.begin(), command.operands.end());
                const Request request = ParseArguments(args);
                const bool taken = (option.commands & command.bit) != 0;
                // Any alternative other than UsageError counts as taken, whichever kind of request
                // it is. Both directions are checked: an option the table denies must be refused.
                EXPECT_EQ(!std::holds_alternative<UsageError>(request), taken)
                    << command.name << ' ' << name;
            }
        }
    }
}

// The synopsis of --help names, for each command, the options the table gives it.
TEST(ArgumentsTest, TheSynopsisNamesEachCommandsOptions) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunCli({"--help"}, out, err, false), 0);
    const std::string help = out.str();
    // Cut at the first blank line, because the option list further down names the options of every
    // command and would hide a gap in the synopsis.
    const std::string synopsis = help.substr(0, help.find("\n\n"));
    const std::vector<std::pair<std::string_view, unsigned>> commands = {
        {"check", kCheck},       {"restore", kRestore}, {"undo", kUndo},
        {"journals", kJournals}, {"explain", kExplain},
    };
    for (const auto& [name, bit] : commands) {
        // The command's lines: from its own to the next command's.
        const std::size_t start = synopsis.find("solvane-cli " + std::string(name));
        ASSERT_NE(start, std::string::npos) << name;
        // Searching from start + 1 skips the command's own line. For the last command end is npos;
        // end - start is then still larger than the rest of the text, and substr stops at its end.
        const std::size_t end = synopsis.find("solvane-cli ", start + 1);
        const std::string lines = synopsis.substr(start, end - start);
        for (const CommandLineOption& option : CommandLineOptions()) {
            if ((option.commands & kEveryCommand) == kEveryCommand) continue;  // --help
            // The long name as a word: "--maildir" is not in "--maildir-x".
            bool named = false;
            // Goes on after a match that is just the start of a longer name, since the option
            // itself may follow later.
            for (std::size_t at = lines.find(option.longName); at != std::string::npos;
                 at = lines.find(option.longName, at + 1)) {
                // At the very end of the text no character follows; a space stands in for it, so
                // the name counts as complete.
                const char after = at + option.longName.size() < lines.size()
                                       ? lines[at + option.longName.size()]
                                       : ' ';
                named = named || after == ' ' || after == ']' || after == '|';
            }
            EXPECT_EQ(named, (option.commands & bit) != 0) << name << ' ' << option.longName;
        }
    }
}

TEST(ArgumentsTest, OptionsMayStandAnywhereBeforeTheEndMarker) {
    // "-4" after -d is its value, not an unknown option, and the folder may stand between the
    // options.
    const auto request = ParseArguments({"restore", "mails", "-d", "-4", "--recurse"});
    // Points into request and is null if the parser chose another alternative; the ASSERT ends the
    // test before it is dereferenced.
    const auto* pass = std::get_if<PassRequest>(&request);
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->restore);
    EXPECT_TRUE(pass->recurse);
    EXPECT_EQ(pass->days, -4);
    EXPECT_EQ(pass->folder, "mails");

    const auto marked = ParseArguments({"check", "--", "-r"});
    const auto* folderNamedLikeAnOption = std::get_if<PassRequest>(&marked);
    ASSERT_NE(folderNamedLikeAnOption, nullptr);
    EXPECT_FALSE(folderNamedLikeAnOption->recurse);
    EXPECT_EQ(folderNamedLikeAnOption->folder, "-r");

    // The marker itself is dropped, and what follows is taken literally: "--help" and "-" are file
    // names here.
    const auto explain = ParseArguments({"explain", "a.eml", "--", "--help", "-"});
    const auto* files = std::get_if<ExplainRequest>(&explain);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->files, (std::vector<std::string>{"a.eml", "--help", "-"}));
}

// A clock that stands still until a test moves it, which makes limits of a single millisecond
// testable.
class FakeClock {
  public:
    ProgressMeter::Clock::time_point now{};
    // Sets the time counted from zero; it does not add to the current one.
    void At(int milliseconds) {
        now = ProgressMeter::Clock::time_point{} + std::chrono::milliseconds(milliseconds);
    }
    ProgressMeter::Now Function() {
        // Captures this, so the clock must outlive the meter that is given the function. The time
        // is read afresh at each call.
        return [this] { return now; };
    }
};

TEST(ProgressMeterTest, ShowsProgressOnlyAfterASecondAndErasesIt) {
    FakeClock clock;
    std::ostringstream err;
    // The second counts from here, with the clock at 0, and not from the first Update at 999.
    ProgressMeter meter(err, true, clock.Function());
    clock.At(999);
    meter.Update(1, 10);
    // Exactly one second is not yet enough; the line appears from 1001 on.
    clock.At(1000);
    meter.Update(2, 10);
    EXPECT_EQ(err.str(), "");
    clock.At(1001);
    meter.Update(3, 10);
    EXPECT_EQ(err.str(), "\r3 von 10 EML-Dateien bearbeitet");
    // 99 ms after the drawing at 1001, so this update is dropped; the one at 1101 is 100 ms after
    // it and is drawn.
    clock.At(1100);
    meter.Update(4, 10);  // redrawn at most ten times a second
    clock.At(1101);
    meter.Update(10, 10);
    EXPECT_EQ(err.str(), "\r3 von 10 EML-Dateien bearbeitet\r10 von 10 EML-Dateien bearbeitet");
    err.str("");
    meter.Finish();
    // "10 von 10 EML-Dateien bearbeitet" has 32 characters. Blanks cover them, and the last \r
    // leaves the cursor at the start of the line for whatever is printed next.
    EXPECT_EQ(err.str(), "\r" + std::string(32, ' ') + "\r");
    err.str("");
    // With nothing left on the line a second call has to stay silent, or it would blank out later
    // output.
    meter.Finish();
    EXPECT_EQ(err.str(), "");
}

TEST(ProgressMeterTest, WritesNothingWhenDisabledOrQuick) {
    FakeClock clock;
    std::ostringstream err;
    ProgressMeter disabled(err, false, clock.Function());
    // Well past the second, so that nothing but the false flag keeps this meter silent.
    clock.At(5000);
    disabled.Update(1, 2);
    disabled.Finish();
    // Created when the clock stands at 5000, so the update at 5500 comes after half a second, too
    // early to show. Finish must then erase nothing, as nothing was drawn.
    ProgressMeter quick(err, true, clock.Function());
    clock.At(5500);
    quick.Update(2, 2);
    quick.Finish();
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace solvane
