// What a pass, an undo and a collection leave a person to know beside their counts, in the
// words both front ends use: the mails left without a date and why, the files whose date
// could not be set and why, and what the collection had to leave out. The command line puts
// its name before each; the window shows them as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/MailFileCollection.h"
#include "passes/Passes.h"
#include "passes/Tallies.h"

namespace solvane {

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
