/*
 * Turns the words of a command line, command first, into a request for one command, a help or
 * version request, or a usage error in German. ParseArguments looks for help and version words,
 * then picks a parser by the first word. Each of these parsers fills a request from the defaults
 * of its type by way of ReadArguments, which gathers operands and hands options to the parser's
 * lambda. That lambda shares the walk's index and steps it over a value given as a separate word.
 * Checks that depend on several words wait until the walk is over, so options and operands may
 * come in any order.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <functional>

#include "cli/Options.h"
#include "passes/Journal.h"

namespace solvane {
namespace {

bool IsHelp(std::string_view a) {
    return IsOptionWord(a, Option("--help"));
}
bool IsVersion(std::string_view a) {
    return IsOptionWord(a, Option("--version"));
}

// Operands are everything after "--", and every argument that doesn't start with "-"
// ("-" alone included, as a plain name).
bool IsOption(std::string_view a, bool endOfOptions) {
    // The length test makes "-" an operand, while "-x" and "--" count as options. Callers of the
    // walk have to deal with "--" before they ask here.
    return !endOfOptions && a.size() > 1 && a[0] == '-';
}

// Reads an option at args[i]; may step i over the option's value. An error ends the walk.
using OptionReader = std::function<std::optional<UsageError>(std::size_t& i)>;

// Walks the words after the command: the operands into `operands`, each option (before a
// "--") to `option`. The first error stops the walk and is returned.
std::optional<UsageError> ReadArguments(const std::vector<std::string>& args,
                                        std::vector<std::string>& operands,
                                        const OptionReader& option) {
    bool endOfOptions = false;
    // Starts at 1 because args[0] is the command. The reader gets the loop's own index: after
    // "--days 5" it leaves i on "5", and the loop's step then moves on to the next word.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" is a marker and is dropped. In "explain -- -- -x" the second "--"
        // and "-x" both become operands.
        if (!endOfOptions && a == "--") {
            endOfOptions = true;
        } else if (!IsOption(a, endOfOptions)) {
            operands.push_back(a);
        } else if (auto error = option(i)) {
            return error;
        }
    }
    return std::nullopt;
}

// Scans all words up to a "--", whatever the command is, so "check --days x --help" gives help and
// not an error about the days. The first match wins when both words are present. After "--" the
// same words are plain names, so a folder called "--help" can still be given.
std::optional<Request> FindHelpOrVersion(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") break;
        if (IsHelp(a)) return HelpRequest{};
        if (IsVersion(a)) return VersionRequest{};
    }
    return std::nullopt;
}

// The value of `option` with a short and a long form ("-d", "--days"), whichever way it was
// written; nullopt when `a` is no such option. Moves `i` past a value given as the next
// argument; `error` says when that is missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const CommandLineOption& option, std::string_view what,
                                       std::string& error) {
    // The option must have a short form: every word starts with an empty prefix, so an empty
    // shortName would match all arguments in the last test below. Options with only a long name go
    // through LongOption.
    const std::string_view shortName = option.shortName;
    const std::string_view longName = option.longName;
    const std::string_view a = args[i];
    if (a == shortName || a == longName) {
        // A missing value still returns a string, because nullopt would mean that the word is
        // another option. The caller must therefore look at `error` before it uses the value.
        // "--days=" is different: it returns an empty string with no error, and the number parser
        // turns it down.
        if (i + 1 >= args.size()) {
            error = "Die Option " + std::string(a) + " braucht " + std::string(what) + ".";
            return std::string();
        }
        // The next word is taken as it stands, even with a leading minus, so "--days -3" yields
        // "-3".
        return args[++i];
    }
    const std::string longPrefix = std::string(longName) + "=";
    if (a.starts_with(longPrefix)) return std::string(a.substr(longPrefix.size()));
    // The rest of the word is the value: "-d14" yields "14", and "-d=14" yields "=14", which is no
    // number. A long name can't match here, since its second character is a minus.
    if (a.starts_with(shortName)) return std::string(a.substr(shortName.size()));
    return std::nullopt;
}

// Reads the -d or -j option at `i`, with its value, into `request`. `known` tells whether the
// argument was one of them; the result is the usage error of a bad or missing value.
std::optional<UsageError> ReadValueOption(const std::vector<std::string>& args, std::size_t& i,
                                          PassRequest& request, bool& known) {
    std::string error;
    // Set before the tests so that the error returns below also report a known option. It turns
    // false only when neither option matched, and then `i` hasn't moved.
    known = true;
    if (const auto value = OptionValue(args, i, Option("--days"), "eine Anzahl Tage", error)) {
        if (!error.empty()) return UsageError{error};
        const std::optional<std::int32_t> days = ParseDays(*value);
        if (!days) {
            return UsageError{"Ungültige Anzahl Tage: \"" + *value +
                              "\" (erlaubt ist eine ganze Zahl von -2147483648 bis "
                              "2147483647)."};
        }
        request.days = *days;
        return std::nullopt;
    }
    if (const auto value = OptionValue(args, i, Option("--jobs"), "eine Anzahl Leser", error)) {
        if (!error.empty()) return UsageError{error};
        const std::optional<int> jobs = ParseJobs(*value);
        if (!jobs) {
            return UsageError{"Ungültige Anzahl Leser: \"" + *value +
                              "\" (erlaubt ist eine ganze Zahl von 1 bis " +
                              std::to_string(kMostJobs) + ")."};
        }
        request.jobs = *jobs;
        return std::nullopt;
    }
    known = false;
    return std::nullopt;
}

// The value of the long option `option` at `i`, written "NAME VALUE" or "NAME=VALUE" (empty
// when it is missing); nullopt when the argument is no such option.
std::optional<std::string> LongOption(const std::vector<std::string>& args, std::size_t& i,
                                      const CommandLineOption& option) {
    const std::string_view name = option.longName;
    const std::string_view a = args[i];
    // A name at the end of the line and "NAME=" both give an empty string, so callers tell a
    // missing value by testing for empty.
    if (a == name) return i + 1 < args.size() ? args[++i] : std::string();
    // The "=" must follow the name directly; a longer word that merely begins with the name is no
    // match.
    if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
        return std::string(a.substr(name.size() + 1));
    }
    return std::nullopt;
}

// Serves both check and restore; `restore` is stored in the request and decides whether the
// options that apply only to restore are accepted. A repeated option with a value overwrites the
// earlier one.
Request ParsePass(const std::vector<std::string>& args, bool restore) {
    PassRequest request;
    request.restore = restore;
    std::vector<std::string> operands;
    const auto error =
        ReadArguments(args, operands, [&](std::size_t& i) -> std::optional<UsageError> {
            const std::string& a = args[i];
            if (IsOptionWord(a, Option("--recurse"))) {
                request.recurse = true;
            } else if (IsOptionWord(a, Option("--rfc5322"))) {
                request.rules = DateRules::Rfc5322;
            } else if (IsOptionWord(a, Option("--no-journal"))) {
                if (!restore) return UsageError{"Die Option --no-journal gilt nur für restore."};
                request.journal = false;
            } else if (IsOptionWord(a, Option("--maildir"))) {
                // Maildir files end their lines with a bare LF, which the classic rules don't
                // cut at: a Maildir mail is always dated by the RFC 5322 rules.
                request.maildir = true;
                // No branch sets the rules back, so the order of --maildir and --rfc5322 doesn't
                // matter.
                request.rules = DateRules::Rfc5322;
            } else if (IsOptionWord(a, Option("--dovecot-cache"))) {
                if (!restore) return UsageError{"Die Option --dovecot-cache gilt nur für restore."};
                request.removeCaches = true;
            } else if (auto index = LongOption(args, i, Option("--dovecot-index"))) {
                if (!restore) return UsageError{"Die Option --dovecot-index gilt nur für restore."};
                if (index->empty())
                    return UsageError{"Die Option --dovecot-index braucht einen Ordner."};
                request.indexRoot = std::move(*index);
            } else if (auto report = LongOption(args, i, Option("--report"))) {
                if (report->empty()) return UsageError{"Die Option --report braucht eine Datei."};
                request.report = std::move(*report);
            } else {
                bool known = false;
                // The failure has to be tested before `known`, as a bad value comes back with
                // `known` true. For an unknown word the index is unchanged and `a` still names it
                // in the message.
                if (auto failure = ReadValueOption(args, i, request, known)) return *failure;
                if (!known) return UsageError{"Unbekannte Option: " + a};
            }
            return std::nullopt;
        });
    if (error) return *error;
    // Checked after the walk because --maildir may follow the options that need it, as in "restore
    // --dovecot-cache --maildir DIR".
    if ((request.removeCaches || !request.indexRoot.empty()) && !request.maildir) {
        return UsageError{
            "Die Optionen --dovecot-cache und --dovecot-index gelten nur mit --maildir."};
    }
    if (operands.empty()) return UsageError{"Kein Ordner angegeben."};
    if (operands.size() > 1) return UsageError{"Bitte nur einen Ordner angeben."};
    // An empty argument, such as a quoted empty string in a shell, counts as an operand and so
    // passes the two checks above.
    if (operands.front().empty()) return UsageError{"Der angegebene Ordnername ist leer."};
    request.folder = operands.front();
    return request;
}

// Operands go straight into request.files, in the order given and with duplicates kept. On an
// error the partly filled request is dropped.
Request ParseExplain(const std::vector<std::string>& args) {
    ExplainRequest request;
    const auto error =
        ReadArguments(args, request.files, [&](const std::size_t& i) -> std::optional<UsageError> {
            if (IsOptionWord(args[i], Option("--maildir"))) {
                request.maildir = true;
                request.rules = DateRules::Rfc5322;
            } else if (IsOptionWord(args[i], Option("--rfc5322"))) {
                request.rules = DateRules::Rfc5322;
            } else {
                return UsageError{"Unbekannte Option: " + args[i]};
            }
            return std::nullopt;
        });
    if (error) return *error;
    if (request.files.empty()) return UsageError{"Keine Datei angegeben."};
    return request;
}

Request ParseUndo(const std::vector<std::string>& args) {
    UndoRequest request;
    std::vector<std::string> operands;
    const auto error =
        ReadArguments(args, operands, [&](const std::size_t& i) -> std::optional<UsageError> {
            if (!IsOptionWord(args[i], Option("--no-journal")))
                return UsageError{"Unbekannte Option: " + args[i]};
            request.ownJournal = false;
            return std::nullopt;
        });
    if (error) return *error;
    if (operands.size() > 1) return UsageError{"Bitte höchstens ein Journal angeben."};
    // Without an operand the journal field keeps its default.
    if (!operands.empty()) request.journal = operands.front();
    return request;
}

Request ParseJournals(const std::vector<std::string>& args) {
    JournalsRequest request;
    std::vector<std::string> operands;
    const auto error =
        ReadArguments(args, operands, [&](std::size_t& i) -> std::optional<UsageError> {
            constexpr std::string_view name = Option("--remove-before").longName;
            const std::string_view a = args[i];
            std::optional<std::string> value;
            // Matched here and not through LongOption, which gives the same empty string for both
            // cases: "--remove-before=" is reported as an invalid date, a bare "--remove-before"
            // at the end as a missing one.
            if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
                value = args[i].substr(name.size() + 1);
            } else if (a == name && i + 1 < args.size()) {
                value = args[++i];
            } else if (a == name) {
                return UsageError{"Nach --remove-before fehlt das Datum (JJJJ-MM-TT)."};
            } else {
                return UsageError{"Unbekannte Option: " + args[i]};
            }
            // The date is tested by completing it to midnight UTC: "2024-01-05" is parsed as
            // "2024-01-05T00:00:00.000000000Z". The length test comes first, so only text of
            // exactly ten characters is completed. The request keeps the bare date as text.
            if (value->size() != 10 || !ParseUtcTime(*value + "T00:00:00.000000000Z")) {
                return UsageError{"Kein gültiges Datum (JJJJ-MM-TT): " + *value};
            }
            request.removeBefore = *value;
            return std::nullopt;
        });
    if (error) return *error;
    if (!operands.empty()) return UsageError{"journals nimmt keine weiteren Angaben."};
    return request;
}

}  // namespace

Request ParseArguments(const std::vector<std::string>& args) {
    // Comes before the test for an empty list, which the scan handles by finding nothing.
    if (auto early = FindHelpOrVersion(args)) return *early;
    if (args.empty()) return UsageError{"Kein Befehl angegeben."};
    const std::string& command = args.front();
    if (command == "check") return ParsePass(args, false);
    if (command == "restore") return ParsePass(args, true);
    if (command == "explain") return ParseExplain(args);
    if (command == "undo") return ParseUndo(args);
    if (command == "journals") return ParseJournals(args);
    // Reached only when no command matched; it merely picks the wording, so "-x" is called an
    // unknown option and "chek" an unknown command.
    if (IsOption(command, false)) return UsageError{"Unbekannte Option: " + command};
    return UsageError{"Unbekannter Befehl: " + command};
}

std::optional<std::int32_t> ParseDays(std::string_view text) {
    // from_chars takes a minus but no plus; a plus is allowed only before a digit.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5. A lone "+" ends here too.
        if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "5x" stops before the "x" and fails. 2147483648 doesn't fit
    // the type and comes back as an error code, not as a wrapped number.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<int> ParseJobs(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "0" and "-1" parse as numbers and are turned down by the range. A plus isn't stripped here
    // as it is for days, so "+4" is refused.
    if (ec != std::errc() || ptr != end || text.empty() || value < 1 || value > kMostJobs) {
        return std::nullopt;
    }
    return value;
}

}  // namespace solvane
