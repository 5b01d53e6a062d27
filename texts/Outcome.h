// The German sentences both front ends print of what the core returns: what a collection, a
// pass and an undo did and leave a person to know beside their counts (the mails left without
// a date and why, the files whose date could not be set and why, what the collection had to
// leave out), and the labels and the message of a pass. The command line puts its name before
// the words on what a pass leaves to know; the window shows them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/MailFileCollection.h"
#include "passes/Passes.h"
#include "passes/Tallies.h"

namespace solvane {

// What the programs show when a folder holds no mail file, or no Maildir mail.
inline constexpr std::u16string_view kNoMailFilesText =
    u"Es befinden sich keine eml-Dateien im angegebenen Ordner!";
inline constexpr std::u16string_view kNoMaildirMailsText =
    u"Es befinden sich keine Mails in Maildir-Ordnern (cur/, new/) im angegebenen Ordner!";

// The label that names the folder a collection scanned: "Auch Unterordner von: ",
// "Ohne Unterordner: " or "Maildir-Ordner in: " and the folder with its separator; nullopt
// when nothing was scanned (the label keeps its text).
[[nodiscard]] std::u16string FolderLabelText(const ScannedFolder& scanned);
[[nodiscard]] std::optional<std::u16string> FolderLabelText(
    const std::optional<ScannedFolder>& scanned);

// The message a pass's owner shows when the file list is empty (PassEnd::NoFiles).
inline constexpr std::u16string_view kNoFolderMessage = u"Sie haben keinen Ordner ausgewählt!";

// The texts of the two labels after a pass: the total of the last folder choice, and the
// pass's result ("Bei: N ..." after a check, "Bei N ..." after a restore).
[[nodiscard]] std::u16string TotalLabelText(std::int32_t totalCount);
[[nodiscard]] std::u16string ResultLabelText(PassKind pass, const PassCounters& counters);
// The result label of a pass that was stopped after `done` of its `total` files.
[[nodiscard]] std::u16string StoppedLabelText(PassKind pass, const PassCounters& counters,
                                              std::size_t done, std::size_t total);
// The result label of a pass that ran (not NoFiles): ResultLabelText, or StoppedLabelText
// when it ended before its last file.
[[nodiscard]] std::u16string ResultLabelText(const PassOutcome& outcome);

// After a pass with the classic rules that left mails without a date which the RFC 5322 rules
// would date (PassCounters::RfcDatableCount): how many, and how to switch to those rules
// (`howToSwitch`, e.g. u"--rfc5322"); empty when there is nothing to tell. Numbers are grouped
// by thousands: "6 041 Mails ohne Datum; nach RFC 5322 (--rfc5322) ließen sich 6 039 davon
// datieren."
[[nodiscard]] std::u16string RfcHintText(const PassCounters& counters,
                                         std::u16string_view howToSwitch);

// "122 Mails ohne Datum (kein Datum gefunden: 100, Datum nicht lesbar: 20, Datei nicht
// lesbar: 2)." with each reason that occurred, in a fixed order; empty when every mail had a
// date.
[[nodiscard]] std::u16string UndatedText(const UndatedTally& undated);
// "Bei N EML-Dateien ließ sich das Datum nicht setzen:" and a line "reason: count" for each
// reason that occurred, in a fixed order; none when every differing file was set.
[[nodiscard]] std::vector<std::u16string> NotSetLines(const NotSetTally& notSet);
// "Nicht aufgenommen: ..." with the count of each reason that occurred; empty when nothing
// was left out.
[[nodiscard]] std::u16string LeftOutText(const LeftOutTally& leftOut);

// A process that may open too few files: a pass or an undo refused at once, naming the
// limit and the least one at which it runs; or stopped because no descriptor came free,
// naming the limit where there is one.
[[nodiscard]] std::u16string TooFewHandlesText(const HandleShortage& shortage);
[[nodiscard]] std::u16string OutOfHandlesText(std::optional<std::size_t> limit);

}  // namespace solvane
