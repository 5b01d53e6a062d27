// The texts the windows show while long work runs and after it was stopped. (A stopped
// pass's result label is the command line's too: StoppedLabelText in texts/Outcome.h.)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "passes/DovecotCache.h"
#include "ui/shared/Work.h"

namespace solvane::ui::texts {

// Each progress text ends with how to stop.
[[nodiscard]] std::u16string CollectingText(std::size_t found);
[[nodiscard]] std::u16string CheckingText(std::size_t done, std::size_t total);
[[nodiscard]] std::u16string RestoringText(std::size_t done, std::size_t total);
[[nodiscard]] std::u16string UndoingText(std::size_t done, std::size_t total);

// Once a stop was asked for, until the work has ended.
[[nodiscard]] std::u16string StoppingText();

// The progress text of work of kind `kind` that has done `done` of `total` files (a
// collection counts what it found), or StoppingText once a stop was asked for.
[[nodiscard]] std::u16string ProgressText(WorkKind kind, bool stopping, std::size_t done,
                                          std::size_t total);

// A stopped collection: the total label and the result label.
[[nodiscard]] std::u16string CollectionStoppedTotalText(std::size_t found);
[[nodiscard]] std::u16string CollectionStoppedText();

// The restore's journal. `journalFolder` is where journals go; empty when there is no such
// place (no HOME, no LOCALAPPDATA).
[[nodiscard]] std::u16string JournalNotStartedText(std::u16string_view journalFolder);
[[nodiscard]] std::u16string JournalBrokeText(std::u16string_view journalPath);
[[nodiscard]] std::u16string JournalFolderRefusedText(std::u16string_view folder);

// The undo: nothing to undo, a journal that can't be read, the question before, the result
// line after, a journal that couldn't be marked as undone.
inline constexpr std::u16string_view kNoOpenJournal =
    u"Es gibt kein Wiederherstellen, das sich noch rückgängig machen lässt.";
[[nodiscard]] std::u16string JournalUnreadableText(std::u16string_view journalPath);
[[nodiscard]] std::u16string UndoQuestionText(std::u16string_view folder,
                                              std::u16string_view started, std::size_t files);
struct UndoCounts {
    std::size_t putBack = 0;      // set back to the time before
    std::size_t alreadyBack = 0;  // had it already
    std::size_t leftAlone = 0;    // changed or removed since
    std::size_t notSet = 0;       // could not be set back
};
[[nodiscard]] std::u16string UndoResultText(const UndoCounts& counts, bool stopped);

// What HinweisLabel says after a collection, a pass or an undo, in the words of
// texts/Outcome.h: what the collection left out, the mails left without a date and why,
// the files whose date could not be set and why; empty when there is nothing to tell. The
// RFC 5322 hint (RfcHintText), when given, goes on from the count of mails without a date
// rather than counting them again.
[[nodiscard]] std::u16string MessagesText(const LeftOutTally& leftOut, const UndatedTally& undated,
                                          const NotSetTally& notSet,
                                          std::u16string_view rfcHint = {});
// The one box at the end of a restore or an undo that left dates unset: the words of
// NotSetTally, a reason to a line.
[[nodiscard]] std::u16string NotSetBoxText(const NotSetTally& notSet);
[[nodiscard]] std::u16string NotMarkedUndoneText(std::u16string_view journalPath);
// The result list's line for a file the undo left alone or could not set back.
[[nodiscard]] std::u16string UndoLeftAloneLine(std::u16string_view path, bool missing);
[[nodiscard]] std::u16string UndoNotSetLine(std::u16string_view path);

// The report: the save dialog's title, the name it offers, its one filter (a caption and a
// pattern) and the extension a name typed without one gets, and the failures.
// After a Maildir restore: where Dovecot's caches of the old dates lie, and whether to remove
// them; what became of their removal.
[[nodiscard]] std::u16string CacheQuestionText(const std::vector<std::string>& caches);
[[nodiscard]] std::u16string CachesRemovedText(const std::vector<CacheRemoval>& removals);

inline constexpr std::u16string_view kReportTitle = u"Bericht speichern";
inline constexpr std::u16string_view kReportName = u"Solvane-Bericht.csv";
inline constexpr std::u16string_view kReportFilterCaption = u"CSV-Dateien (*.csv)";
inline constexpr std::u16string_view kReportFilterPattern = u"*.csv";
inline constexpr std::u16string_view kReportExtension = u"csv";
[[nodiscard]] std::u16string ReportIsMailText(std::u16string_view path);
[[nodiscard]] std::u16string ReportNotWrittenText(std::u16string_view path);

}  // namespace solvane::ui::texts
