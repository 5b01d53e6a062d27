// Reading the command line of solvane-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/MailDate.h"

namespace solvane {

struct HelpRequest {};
struct VersionRequest {};

// The most threads -j may ask to read ahead.
inline constexpr int kMostJobs = 1024;

struct PassRequest {
    bool restore = false;
    bool recurse = false;
    std::int32_t days = 0;
    int jobs = 0;               // threads reading ahead; 0: the core's default
    bool journal = true;        // restore: write a journal (--no-journal: none)
    std::string report;         // --report FILE; empty: none
    std::string folder;         // as given, not yet checked
    bool maildir = false;       // --maildir: the mails of the Maildir folders in and below it
    bool removeCaches = false;  // restore --dovecot-cache: remove Dovecot's caches of the dates
    std::string indexRoot;      // restore --dovecot-index FOLDER: where Dovecot keeps them
    DateRules rules = DateRules::Classic;  // --rfc5322: DateRules::Rfc5322
};

// undo [--no-journal] [JOURNAL]
struct UndoRequest {
    std::string journal;  // empty: the newest journal not yet undone
    bool ownJournal = true;
};

// journals [--remove-before DATE]
struct JournalsRequest {
    std::string removeBefore;  // YYYY-MM-DD, a valid date; empty: only list
};

struct ExplainRequest {
    std::vector<std::string> files;  // with --maildir a folder stands for its Maildir mails
    bool maildir = false;
    DateRules rules = DateRules::Classic;  // --rfc5322: DateRules::Rfc5322
};

// Bad usage, with the German sentence that says what is wrong.
struct UsageError {
    std::string message;
};

using Request = std::variant<HelpRequest, VersionRequest, PassRequest, ExplainRequest, UndoRequest,
                             JournalsRequest, UsageError>;

// "--help" or "--version" anywhere before a "--" wins over everything else.
[[nodiscard]] Request ParseArguments(const std::vector<std::string>& args);

// A whole number of days in the range of int32, with an optional sign; nullopt for
// anything else (empty, fractions, stray characters, out of range).
[[nodiscard]] std::optional<std::int32_t> ParseDays(std::string_view text);

// A whole number from 1 to kMostJobs; nullopt for anything else.
[[nodiscard]] std::optional<int> ParseJobs(std::string_view text);

}  // namespace solvane
