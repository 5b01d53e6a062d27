// The hostile mail archive: what real archives hold besides good mails (truncated downloads,
// attachments and zero-filled files saved as .eml, a sparse 2 GiB file, a FIFO and a socket
// named like mails, dangling links, a link cycle between folders, a folder nobody may read,
// names with line breaks, invalid UTF-8, blanks and wildcard characters, read-only and hidden
// mails). The core's robustness tests and the window's tests build it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/DateTimeValue.h"
#include "engine/SendDate.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {

// A mail start and the local date the restore pass gives a file that holds it.
struct MailKind {
    std::string content;
    CivilDateTime mailDate;
    Strategy strategy;
};

extern const MailKind kDateMail;
extern const MailKind kReceivedMail;
extern const MailKind kFallbackMail;

// What the passes do to a file when it is in the file list. A file the collection doesn't
// list must stay as it is, whatever its row says.
enum class Outcome {
    Unchanged,        // no date, a date that doesn't parse, or no difference
    Set,              // differs; set from a Received or Date text
    SetByFallback,    // differs; set from a Received fallback text
    DiffersReadOnly,  // differs, but setting fails
};

struct MailRow {
    std::string path;  // relative to the archive, as bytes
    const MailKind* kind = nullptr;
    double fileDateOffsetDays = 0;  // file date = mail date + this, for rows with a kind
    Outcome outcome = Outcome::Unchanged;
    mode_t mode = 0644;
    std::string content;   // for rows without a kind
    off_t sparseSize = 0;  // grown to this size with a hole, when not 0
};

// Every file of the archive, with what the passes do to it when it is listed.
[[nodiscard]] std::vector<MailRow> ArchiveRows();

// Entries that are no mail files at all; each must come through untouched.
extern const std::vector<std::string> kOddEntries;

// Builds the archive; the folder nobody may read is closed last.
void BuildArchive(const TempDir& dir);

}  // namespace solvane::testing
