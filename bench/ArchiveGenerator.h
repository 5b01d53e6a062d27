// Writes a mail archive that looks like the ones users point the program at: many folders
// per account, box and year, mail files of 1 to 8 KB whose headers come in the shapes that
// real archives hold (Received chains with TAB continuation lines, Date-only mails, CR LF and
// bare LF line ends, a few mails without any date), and modification dates some days after
// the mail dates, as a copy or a backup leaves them.
//
// Everything follows from the seed: the same options give the same tree, byte for byte, on
// every machine (no standard-library distributions are used, their output is not fixed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace solvane::bench {

struct ArchiveOptions {
    std::string root;  // folder to fill; created when missing
    std::size_t mailCount = 100000;
    std::uint64_t seed = 0x5017A4EULL;
    int years = 13;  // the mails' years, from 2003 on: each year has folders of its own
    // When above 0: the header of every mail is made about this long with signature fields
    // folded by eight blanks (as today's big providers write them) in front of its Date field,
    // and its body of 1 to 8 KB follows behind it.
    std::size_t headerBytes = 0;
};

struct ArchiveSummary {
    std::size_t mailFiles = 0;     // files named like mail files ("*.eml", any case)
    std::size_t otherFiles = 0;    // files the mask must pass over
    std::size_t folders = 0;       // folders below the root
    std::size_t bytes = 0;         // content of all files together
    std::size_t receivedTab = 0;   // mails dated by a TAB continuation "for ...; date"
    std::size_t receivedLine = 0;  // mails whose "for ...; date" stands on the first line
    std::size_t dateOnly = 0;      // mails with a Date header and no Received header
    std::size_t bareLf = 0;        // mails with bare LF line ends
    std::size_t undated = 0;       // mails with neither Received nor Date
};

// The first of the archive's four accounts, a sub-folder of the root that holds about a
// quarter of the mails in the same kind of folders.
inline constexpr const char* kFirstAccount = "Privat";

// Writes the archive. False (with `error` set) when a folder or file can't be written.
[[nodiscard]] bool GenerateArchive(const ArchiveOptions& options, ArchiveSummary& summary,
                                   std::string& error);

// Puts back the modification (and access) dates that GenerateArchive gave every file, after
// a restore pass has changed them. Writes no content. False when a file can't be touched.
[[nodiscard]] bool ResetArchiveDates(const ArchiveOptions& options, std::string& error);

// Removes the tree at `root` with everything in it. Links are removed, never followed.
bool RemoveTree(const std::string& root);

}  // namespace solvane::bench
