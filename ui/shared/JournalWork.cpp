#include "ui/shared/JournalWork.h"

#include <optional>
#include <vector>

#include "engine/Text.h"
#include "passes/Journal.h"

namespace solvane::ui {

std::string NewestOpenJournal(const std::string& journalFolder) {
    if (journalFolder.empty()) return {};
    const std::vector<std::string> journals = ListJournals(journalFolder);
    for (std::size_t i = journals.size(); i-- > 0;) {  // newest first
        const std::optional<std::string> text = os::ReadWholeFile(journals[i]);
        if (!text) continue;
        const std::optional<Journal> journal = ParseJournal(*text);
        if (journal && !journal->undone) return journals[i];
    }
    return {};
}

std::u16string LocalTimeText(os::UtcTime time) {
    time.seconds += os::CurrentUtcOffsetSeconds();
    std::string text = FormatUtcTime(time);
    // A year outside 0000-9999 is written in seconds: shown as it is.
    if (text.size() >= 19 && text[0] != '@') {
        text.resize(19);
        text[10] = ' ';
    }
    return WidenName(text);
}

void UndoTally::Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult /*reason*/) {
    switch (outcome) {
        case UndoOutcome::PutBack:
            ++counts.putBack;
            break;
        case UndoOutcome::AlreadyBack:
            ++counts.alreadyBack;
            break;
        case UndoOutcome::Changed:
        case UndoOutcome::Missing:
            ++counts.leftAlone;
            shared_.lines.Add(
                texts::UndoLeftAloneLine(WidenName(entry.path), outcome == UndoOutcome::Missing));
            break;
        case UndoOutcome::NotSet:
            ++counts.notSet;
            shared_.lines.Add(texts::UndoNotSetLine(WidenName(entry.path)));
            break;
    }
    const std::size_t done = shared_.done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (shared_.probe) shared_.probe(done);
}

}  // namespace solvane::ui
