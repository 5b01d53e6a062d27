// Restore journals: before a restore pass sets the date of a file it writes down the file's
// path, the time it had and the time it gets, and puts that on the disk before the date is
// set. An undo reads it back and puts every time back exactly.
//
// The format is plain UTF-8 text, one record a line, each ending in a check:
//
//   solvane-journal 2
//   # each entry: time before, time set, path (UTC; %XX in a path is the byte XX); each ...
//   kind restore 24E0D068               (or: kind undo)
//   folder /home/anna/Mail/ 1405A890
//   rules rfc5322 8BDA5957          (only when the RFC 5322 date rules dated the mails)
//   started 2026-12-15T19:06:55.123456789Z B84E857F
//   undoes 20261215T190655.123456789Z-restore.txt 99201449 (an undo's: what it puts back)
//   entry 2026-11-02T08:14:03.512345678Z 2005-03-15T09:20:30.000000000Z /home/anna/Mail/a 99203D27
//   left 2038-01-19T03:14:07.000000000Z /home/anna/Mail/a 1C2D3E4F
//   removed /home/anna/Maildir/.Sent/dovecot.index.cache 6CE84562
//   finished 2026-12-15T19:07:01.000000000Z 1 A542EB16   (and how many files it changed)
//   undone 2026-12-16T08:00:00.000000000Z 6B612CF8
//
// A record's last field is the CRC-32 (as zlib computes it) of the bytes before its last
// blank, in eight upper-case hex digits. A line without its line break, without a valid
// check or not a record is never used; lines starting with '#' are comments. Version 1
// journals, written before the check, are read all the same, without it.
// Times are UTC with nine decimals, so nanoseconds (and Windows' 100 ns) come back exactly; a
// time whose year lies outside 0000-9999 is written "@seconds.nanoseconds" since 1970.
// Paths are written with their bytes as they are (UTF-8, on Windows the UTF-8 of its UTF-16
// names), except '%', control characters and bytes that are not UTF-8, which become %XX: a
// name with a TAB, a line break, invalid UTF-8 or a lone surrogate comes back byte for byte.
// "left" gives the time a file of an entry before was left with where that is not the
// entry's time set: the file system kept a third time, and the time before could not be
// put back. "removed" names a file the pass removed after setting dates: a mail server's cache of
// the old dates, which an undo removes again. "finished" and "undone" are added at the end when the
// pass ends and when it was undone; before "undone" is added, a last line a crash cut off is cut
// away. "finished" gives how many files of its entries the pass changed; an entry is written
// before its file is set, so a pass that could set none (a read-only disk) or was stopped
// early leaves entries of files it never changed. A "finished" line without that number (written
// before it was added) counts every entry.
//
// Journals live in a folder of the user's own (os::MakeOwnFolder) and are read, added to
// and removed only when they are the user's own files (os::ReadOwnFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/MailDate.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "os/Time.h"

namespace solvane {

// How many journals are kept at least; of those older, the ones nothing is left to undo
// of are removed when a new one starts: restore journals undone or that set nothing, and
// undo journals (but while the restore they belong to is open). A restore journal not
// undone yet is never removed on its own.
inline constexpr std::size_t kJournalsKept = 20;

struct JournalEntry {
    std::string path;  // as the file list gives it, in its narrow form (see NarrowName)
    os::UtcTime before;
    os::UtcTime set;
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

enum class JournalKind { Restore, Undo };

struct Journal {
    JournalKind kind = JournalKind::Restore;
    std::string folder;                    // where the pass set dates
    DateRules rules = DateRules::Classic;  // what found the dates it set
    std::string undoes;                    // an undo's: the name of the journal it puts back
    os::UtcTime started;
    std::vector<JournalEntry> entries;
    std::vector<std::string> removed;    // files the pass removed, in their narrow form
    bool finished = false;               // the pass ran to its end (not killed, no crash)
    std::optional<std::size_t> changed;  // files the pass changed, as its "finished" line says
    std::optional<os::UtcTime> undone;
    std::size_t damagedLines = 0;  // lines that are no record (a torn last line after a crash)
    bool checked = true;           // its records carry their check (version 2)
};

[[nodiscard]] std::string FormatUtcTime(os::UtcTime time);
// A journal's time as a local time, "2026-12-15 20:06:55", with the offset in force now; a
// year outside 0000-9999 as FormatUtcTime writes it.
[[nodiscard]] std::string LocalJournalTime(os::UtcTime time);
[[nodiscard]] std::optional<os::UtcTime> ParseUtcTime(std::string_view text);
[[nodiscard]] std::string EscapePath(std::string_view path);
[[nodiscard]] std::optional<std::string> UnescapePath(std::string_view text);

// nullopt when `text` doesn't start with a version line this program reads. A last line
// without its line break (cut off by a crash) is left out, and so is any other line that
// is no record or fails its check; they are counted in damagedLines.
[[nodiscard]] std::optional<Journal> ParseJournal(std::string_view text);
// The journal at `path` when it is a file of the user's own (os::ReadOwnFile).
[[nodiscard]] std::optional<Journal> ReadJournal(const std::string& path);
// A restore journal that has entries and was not undone yet.
[[nodiscard]] bool IsOpenRestore(const Journal& journal);
// How many files the pass of `journal` changed: what its "finished" line says, and every entry
// for a journal without that number (a pass killed or from before the number).
[[nodiscard]] std::size_t FilesChanged(const Journal& journal);

// Makes the journal folder, and checks it and each folder above it up to the user's state
// or home folder (os::JournalRoot, when it lies below that) with os::MakeOwnFolder.
[[nodiscard]] os::OwnFolder PrepareJournalFolder(const std::string& journalFolder);

// Writes one journal. Entries are collected with Add and written with Commit, which returns
// only once they are on the disk: a pass commits a batch before it sets any file of it.
class JournalWriter {
  public:
    // Creates a new journal in `journalFolder` (made when missing, and refused when it is
    // not the user's alone: see PrepareJournalFolder), whose name sorts after
    // every older one, and writes its head, which goes to the disk with the first entries.
    // Those also make it remove old journals, as kJournalsKept says; one that never gets an
    // entry removes none. The journal named like the file at `spared` is never removed for
    // it: an undo's own journal spares the journal it puts back, and names it in its head.
    // The head names the date `rules` when they are not the classic ones (the strategies of
    // the RFC 5322 rules, rfc-date and rfc-received, then dated the files).
    // nullptr when the journal can't be written.
    [[nodiscard]] static std::unique_ptr<JournalWriter> Start(const std::string& journalFolder,
                                                              JournalKind kind,
                                                              const std::string& mailFolder,
                                                              const std::string& spared = {},
                                                              DateRules rules = DateRules::Classic);
    void Add(const JournalEntry& entry) { Add(entry.path, entry.before, entry.set); }
    void Add(std::string_view path, os::UtcTime before, os::UtcTime set) {
        AppendEntry(pending_, path, before, set);
        ++entries_;
    }
    // Writes the entries added since the last commit and syncs them; false when the disk
    // doesn't take them. After one such failure nothing more is written: a line the disk
    // took half of is never followed by another.
    [[nodiscard]] bool Commit();
    // For a pass that writes one batch while it decides the next: `text` holds `count`
    // entries made by AppendEntry, on whichever thread. Like Commit, but it may run on
    // another thread than the one that started the journal; one at a time, and no Add,
    // Commit or Finish before it has returned.
    [[nodiscard]] bool WriteEntries(std::string_view text, std::size_t count);
    // One entry's line, at the end of `text`.
    static void AppendEntry(std::string& text, std::string_view path, os::UtcTime before,
                            os::UtcTime set);
    // Commits, then writes that the file at `path` is about to be removed and syncs it; the
    // file may be removed only when this returns true.
    [[nodiscard]] bool RecordRemoval(std::string_view path);
    // Commits, then writes that the file at `path`, of an entry before, was left with the
    // time `left` instead of the one its entry sets (the file system kept a third time, and
    // the time before could not be put back), and syncs it: an undo takes that time for
    // the entry's.
    [[nodiscard]] bool RecordLeft(std::string_view path, os::UtcTime left);
    // One file of an entry got a new time (whether the one its entry sets or, where the file
    // system kept a third, that one): counted for the "finished" line. Called on the pass's
    // thread, before Finish.
    void CountChanged() { ++changed_; }
    // Commits, adds the "finished" line with the count of CountChanged, and closes the journal.
    // A journal that never got an entry is removed instead: there is nothing in it to undo.
    [[nodiscard]] bool Finish();
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::size_t EntryCount() const { return entries_; }

  private:
    JournalWriter() = default;
    void RemoveOldest() const;
    std::string folder_;
    std::string path_;
    std::string spared_;  // a journal's name, told apart as the file system does
    os::OutputFile file_;
    std::string pending_;
    std::size_t entries_ = 0;
    std::size_t changed_ = 0;
    bool failed_ = false;
    bool onDisk_ = false;  // the head, and the journal's folder entry, are on the disk
};

// The journals in `journalFolder`, as full paths, oldest first.
[[nodiscard]] std::vector<std::string> ListJournals(const std::string& journalFolder);
// The journal a plain undo takes: the newest restore journal in `journalFolder` that is
// open (IsOpenRestore) and whose pass changed a file (FilesChanged), never an undo's journal,
// as a full path; empty when there is none or no folder. A journal left out for changing no
// file is still kept (its entries are counted by the pass alone) and `undo JOURNAL` takes it.
[[nodiscard]] std::string NewestOpenJournal(const std::string& journalFolder);
// The undo journals in `journalFolder` that put back the journal at `journal`, oldest first.
[[nodiscard]] std::vector<std::string> UndosOf(const std::string& journalFolder,
                                               const std::string& journal);

// How the "undone" line is added to a journal whose content is `text` (checked: version
// 2): what of it stays (up to its last line break; a line a crash cut off goes), and what
// follows that.
struct JournalTail {
    std::size_t keep = 0;
    std::string bytes;
};
[[nodiscard]] JournalTail UndoneTail(std::string_view text, bool checked, os::UtcTime when);
// Adds the "undone" line to the journal at `path`, after cutting off a last line without
// its line break (UndoneTail); false when it can't be written or is not the user's own.
[[nodiscard]] bool MarkUndone(const std::string& path, os::UtcTime when);

// Removes every journal of the user's own in `journalFolder` started before `when`, and
// gives each one removed.
[[nodiscard]] std::vector<std::pair<std::string, Journal>> RemoveJournalsStartedBefore(
    const std::string& journalFolder, os::UtcTime when);

// The current time.
[[nodiscard]] os::UtcTime UtcNow();

}  // namespace solvane
