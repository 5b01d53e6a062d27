// Journals as a crash, a full disk or a hand may leave them: any bytes. Reading one never
// fails, and what it yields holds to the journal's promises:
// - cut anywhere (a full disk, a kill), a journal yields a first part of its entries, never
//   an entry it didn't hold: a cut line is no record;
// - the "undone" line an undo adds never changes the entries: it never completes a cut line
//   into one;
// - every entry read comes back the same when written and read again, without a damaged
//   line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "passes/Journal.h"

namespace {

using solvane::Journal;
using solvane::JournalEntry;
using solvane::fuzz::Require;

bool StartsWith(const std::vector<JournalEntry>& all, const std::vector<JournalEntry>& first) {
    if (first.size() > all.size()) return false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (!(first[i] == all[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = solvane::fuzz::AsBytes(data, size);
    const std::optional<Journal> journal = solvane::ParseJournal(text);
    if (!journal) return 0;

    // A cut at a point the input's bytes choose, and at each line break's either side.
    const std::size_t cut = size > 0 ? data[size / 2] * size / 256 : 0;
    for (const std::size_t at : {cut, text.rfind('\n'), text.rfind('\n') + 1}) {
        if (at > text.size()) continue;
        const std::optional<Journal> part = solvane::ParseJournal(text.substr(0, at));
        Require(!part || StartsWith(journal->entries, part->entries),
                "a cut journal yields a first part of its entries");
    }

    const solvane::JournalTail tail =
        solvane::UndoneTail(text, journal->checked, {1'800'000'000, 5});
    Require(tail.keep <= text.size(), "the undone line keeps no more than there is");
    const std::string marked = std::string(text.substr(0, tail.keep)) + tail.bytes;
    const std::optional<Journal> undone = solvane::ParseJournal(marked);
    Require(undone && undone->entries == journal->entries,
            "the undone line leaves the entries as they were");
    Require(undone->undone.has_value(), "the undone line is read");

    std::string written = "solvane-journal 2\n";
    for (const JournalEntry& entry : journal->entries) {
        solvane::JournalWriter::AppendEntry(written, entry.path, entry.before, entry.set);
    }
    const std::optional<Journal> again = solvane::ParseJournal(written);
    Require(again && again->entries == journal->entries && again->damagedLines == 0,
            "every entry read is written and read back the same");
    return 0;
}
