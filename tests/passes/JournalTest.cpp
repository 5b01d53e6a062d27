// Restore journals: what is written reads back exactly (odd names, times to the nanosecond),
// a restore with a journal reports and sets what one without does, every file it set is in
// the journal, and an undo puts each time back unless the file changed since.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Text.h"
#include "os/File.h"
#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/Time.h"
#include "passes/Journal.h"
#include "passes/Undo.h"
#include "tests/passes/FakeHost.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

// The plan of an undo of `journal` alone, as PlanUndo makes it of a journal read.
UndoPlan PlanFor(const Journal& journal) {
    UndoPlan plan;
    plan.journal = journal;
    return plan;
}

// Names a path may hold: control characters, the escape character itself, bytes that are
// no UTF-8 (Linux) and the encoded lone surrogate the Windows seam writes for a UTF-16
// name that holds one.
const std::vector<std::string> kOddPaths = {
    "/m/plain.eml",
    "/m/tab\there.eml",
    "/m/line\nbreak\r.eml",
    "/m/100% sicher %41.eml",
    "/m/latin1-\xE4\xFC.eml",
    "/m/\xFF\xFE\x80.eml",
    "/m/cut-\xE2\x82",
    "C:\\Mail\\lone-\xED\xA0\x80-surrogate.eml",
    "C:\\Mail\\\xF0\x9F\x93\xA7 post \xC3\xA4.eml",
    "/m/del\x7F and trailing blank ",
};

TEST(JournalFormat, EveryPathComesBackByteForByteOnOneLine) {
    for (const std::string& path : kOddPaths) {
        const std::string escaped = EscapePath(path);
        EXPECT_EQ(escaped.find_first_of("\t\r\n"), std::string::npos) << escaped;
        EXPECT_EQ(UnescapePath(escaped), path) << escaped;
    }
    EXPECT_EQ(EscapePath("/m/a\tb%.eml"), "/m/a%09b%25.eml");
    EXPECT_EQ(EscapePath("C:\\Post\\\xC3\xA4.eml"), "C:\\Post\\\xC3\xA4.eml");  // readable
    for (const std::string bad : {"%", "%4", "%G1", "a%4"}) {
        EXPECT_EQ(UnescapePath(bad), std::nullopt) << bad;
    }
}

TEST(JournalFormat, TimesComeBackToTheNanosecond) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        os::UtcTime time;
        std::string text;
    } cases[] = {
        {{0, 0}, "1970-01-01T00:00:00.000000000Z"},
        {{1'110'878'430, 0}, "2005-03-15T09:20:30.000000000Z"},
        {{1'577'934'245, 123'456'789}, "2020-01-02T03:04:05.123456789Z"},
        {{-1, 999'999'900}, "1969-12-31T23:59:59.999999900Z"},
        {{-62'167'219'200, 0}, "0000-01-01T00:00:00.000000000Z"},
        {{253'402'300'799, 999'999'999}, "9999-12-31T23:59:59.999999999Z"},
        {{253'402'300'800, 0}, "@253402300800.000000000"},
        {{kMin, 0}, "@" + std::to_string(kMin) + ".000000000"},
        {{kMax, 5}, "@" + std::to_string(kMax) + ".000000005"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatUtcTime(c.time), c.text);
        EXPECT_EQ(ParseUtcTime(c.text), c.time) << c.text;
    }
    for (const std::string bad : {"2005-02-30T00:00:00.000000000Z", "2005-03-15T24:00:00.0Z",
                                  "2005-03-15 09:20:30.000000000Z", "@12", "@.000000000", ""}) {
        EXPECT_EQ(ParseUtcTime(bad), std::nullopt) << bad;
    }
}

std::optional<Journal> ReadJournal(const std::string& path) {
    const std::optional<std::string> text = os::ReadWholeFile(path);
    return text ? ParseJournal(*text) : std::nullopt;
}

TEST(JournalFormat, AWrittenJournalReadsBackAndACutOffLastLineIsLeftOut) {
    const TempDir dir;
    std::unique_ptr<JournalWriter> writer =
        JournalWriter::Start(dir / "journals", JournalKind::Restore, "/m/\xFF\n");
    ASSERT_NE(writer, nullptr);
    std::vector<JournalEntry> entries;
    for (std::size_t i = 0; i < kOddPaths.size(); ++i) {
        const auto n = static_cast<std::int32_t>(i);
        entries.push_back({kOddPaths[i], {1'577'934'245 + n, 100 * n}, {1'110'878'430, 0}});
        writer->Add(entries.back());
        if (i == 3) {
            ASSERT_TRUE(writer->Commit());
        }
    }
    ASSERT_TRUE(writer->Commit());
    const std::string path = writer->Path();
    writer.reset();  // as a kill leaves it: not finished
    std::optional<Journal> journal = ReadJournal(path);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->kind, JournalKind::Restore);
    EXPECT_EQ(journal->folder, "/m/\xFF\n");
    EXPECT_EQ(journal->entries, entries);
    EXPECT_FALSE(journal->finished);  // as after a kill
    EXPECT_EQ(journal->damagedLines, 0U);

    // A crash in the middle of a write leaves a line without its end; marking the journal
    // undone afterwards cuts it off and gives a record of its own.
    os::OutputFile file;
    ASSERT_TRUE(file.Open(path, os::OutputFile::Mode::Append));
    ASSERT_TRUE(file.Write("entry 2020-01-02T03:04:05.1"));
    file.Close();
    journal = ReadJournal(path);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->entries, entries);
    EXPECT_EQ(journal->damagedLines, 1U);
    ASSERT_TRUE(MarkUndone(path, {1'800'000'000, 7}));
    journal = ReadJournal(path);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->entries, entries);
    EXPECT_EQ(journal->undone, (os::UtcTime{1'800'000'000, 7}));
    EXPECT_EQ(journal->damagedLines, 0U);
    EXPECT_EQ(ReadAll(path).find("2020-01-02T03:04:05.1"), std::string::npos);

    EXPECT_EQ(ParseJournal("solvane-journal 3\n"), std::nullopt);
    EXPECT_EQ(ParseJournal("entry x\n"), std::nullopt);
}

// A record counts only with its check, the CRC-32 of what stands before it; a journal of
// version 1, written before the checks, is read without them.
TEST(JournalFormat, ARecordWithoutItsValidCheckIsNeverUsed) {
    std::string line;
    JournalWriter::AppendEntry(line, "/m/Angebot.eml (1).eml", {1'577'934'245, 0},
                               {1'110'878'430, 0});
    const std::string record = line.substr(0, line.size() - 10);
    const std::string check = line.substr(line.size() - 9, 8);
    ASSERT_EQ(record + " " + check + "\n", line);
    std::string wrong = check;
    wrong[7] = wrong[7] == '0' ? '1' : '0';
    std::string lower = check;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    const std::string cut = record.substr(0, record.find(" (1)"));
    struct Case {
        const char* what;
        std::string text;
        std::size_t entries;
    };
    const Case cases[] = {
        {"checked", line, 1},
        {"without its check", record + "\n", 0},
        {"a wrong check", record + " " + wrong + "\n", 0},
        {"the check in lower case", record + " " + lower + "\n", 0},
        {"cut, with the check of the whole", cut + " " + check + "\n", 0},
        {"without its line break", line.substr(0, line.size() - 1), 0},
        {"two blanks before the check", record + "  " + check + "\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Journal> journal = ParseJournal("solvane-journal 2\n" + c.text);
        ASSERT_TRUE(journal);
        EXPECT_EQ(journal->entries.size(), c.entries);
        EXPECT_EQ(journal->damagedLines, 1 - c.entries);
    }
    const std::optional<Journal> old =
        ParseJournal("solvane-journal 1\nkind undo\n" + record + "\n" + cut);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->checked);
    EXPECT_EQ(old->kind, JournalKind::Undo);
    ASSERT_EQ(old->entries.size(), 1U);
    EXPECT_EQ(old->entries[0].path, "/m/Angebot.eml (1).eml");
    EXPECT_EQ(old->damagedLines, 1U);  // the cut last line
}

// A journal takes the place of the oldest once its first entries are on the disk, but for
// restore journals not undone yet; one that never gets any is removed and pushes none out.
TEST(JournalStore, TheLastTwentyAreKeptAndOpenRestoresAndAJournalWithoutEntriesIsRemoved) {
    const TempDir dir;
    const std::string folder = dir / "state/solvane/journals";
    std::vector<std::string> started;
    for (int i = 0; i < 23; ++i) {
        auto writer = JournalWriter::Start(
            folder, i % 2 == 0 ? JournalKind::Restore : JournalKind::Undo, "/m/");
        ASSERT_NE(writer, nullptr);
        started.push_back(writer->Path());
        writer->Add({"/m/a.eml", {1, 0}, {2, 0}});
        ASSERT_TRUE(writer->Finish());
    }
    // The oldest undo journal went; the restore journals older than the last twenty stay.
    const std::vector<std::string> kept = ListJournals(folder);
    std::vector<std::string> expected = started;
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(kept, expected);

    auto empty = JournalWriter::Start(folder, JournalKind::Restore, "/m/");
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->Finish());
    EXPECT_FALSE(os::Exists(empty->Path()));
    EXPECT_EQ(ListJournals(folder), kept);
}

// An undo of the oldest of the journals kept, all undone: its own journal pushes that one
// beyond the newest twenty, and it stays all the same, to be marked undone.
// A restore that changed no file of its entries (a read-only disk) is kept, but a plain undo
// takes the newest one that did; the count comes from the "finished" line, and a journal
// without it (killed, or from before the count) counts every entry.
TEST(JournalStore, APlainUndoPassesOverARestoreThatChangedNoFile) {
    const TempDir dir;
    const std::string folder = dir / "state/solvane/journals";
    std::vector<std::string> paths;
    for (const std::size_t changed : {std::size_t{2}, std::size_t{0}}) {
        auto writer = JournalWriter::Start(folder, JournalKind::Restore, "/m/");
        ASSERT_NE(writer, nullptr);
        paths.push_back(writer->Path());
        writer->Add({"/m/a.eml", {1, 0}, {2, 0}});
        writer->Add({"/m/b.eml", {1, 0}, {2, 0}});
        for (std::size_t i = 0; i < changed; ++i) writer->CountChanged();
        ASSERT_TRUE(writer->Finish());
    }
    EXPECT_EQ(ListJournals(folder), paths);
    EXPECT_EQ(NewestOpenJournal(folder), paths[0]);
    const std::optional<Journal> none = ReadJournal(paths[1]);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->finished);
    EXPECT_EQ(FilesChanged(*none), 0U);
    EXPECT_EQ(FilesChanged(*ReadJournal(paths[0])), 2U);

    const std::string head = "solvane-journal 1\nkind restore\nentry " + FormatUtcTime({1, 0}) +
                             ' ' + FormatUtcTime({2, 0}) + " /m/a.eml\n";
    const struct {
        std::string finished;
        bool read;
        std::size_t changed;
    } cases[] = {{"", false, 1},
                 {"finished " + FormatUtcTime({3, 0}) + '\n', true, 1},
                 {"finished " + FormatUtcTime({3, 0}) + " 0\n", true, 0},
                 {"finished " + FormatUtcTime({3, 0}) + " x\n", false, 1},
                 {"finished " + FormatUtcTime({3, 0}) + " \n", false, 1}};
    for (const auto& c : cases) {
        const std::optional<Journal> journal = ParseJournal(head + c.finished);
        ASSERT_TRUE(journal) << c.finished;
        EXPECT_EQ(journal->finished, c.read) << c.finished;
        EXPECT_EQ(FilesChanged(*journal), c.changed) << c.finished;
    }
}

TEST(JournalStore, AnUndoSparesTheJournalItPutsBack) {
    // However the undo names the oldest journal: as listed, by another path to it, and on
    // Windows with the letters of its name in the other case.
    struct Naming {
        const char* how;
        std::string (*path)(const std::string& folder, const std::string& listed);
    };
    std::vector<Naming> namings = {
        {"as listed", [](const std::string&, const std::string& listed) { return listed; }},
        {"by another path",
         [](const std::string& folder, const std::string& listed) {
             return folder + os::kPathSeparator + "." + os::kPathSeparator +
                    listed.substr(listed.find_last_of(os::kPathSeparator) + 1);
         }},
    };
    if constexpr (os::kNamesIgnoreCase) {
        namings.push_back({"in upper case", [](const std::string&, const std::string& listed) {
                               std::string upper = listed;
                               for (std::size_t i = upper.find_last_of(os::kPathSeparator) + 1;
                                    i < upper.size(); ++i) {
                                   if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] -= 'a' - 'A';
                               }
                               return upper;
                           }});
    }
    for (const Naming& naming : namings) {
        SCOPED_TRACE(naming.how);
        const TempDir dir;
        const std::string folder = dir / "journals";
        for (std::size_t i = 0; i < kJournalsKept; ++i) {
            auto writer = JournalWriter::Start(folder, JournalKind::Restore, "/m/");
            ASSERT_NE(writer, nullptr);
            writer->Add({"/m/a.eml", {1, 0}, {2, 0}});
            ASSERT_TRUE(writer->Finish());
            ASSERT_TRUE(MarkUndone(writer->Path(), {3, 0}));  // else none would be removed
        }
        const std::vector<std::string> before = ListJournals(folder);
        const std::string named = naming.path(folder, before.front());
        auto own = JournalWriter::Start(folder, JournalKind::Undo, "/m/", named);
        ASSERT_NE(own, nullptr);
        own->Add({"/m/a.eml", {2, 0}, {1, 0}});
        ASSERT_TRUE(own->Finish());
        // The oldest, beyond the newest twenty now, would go but that it is spared.
        std::vector<std::string> expected = before;
        expected.push_back(own->Path());
        EXPECT_EQ(ListJournals(folder), expected);
        EXPECT_TRUE(MarkUndone(named, {3, 0}));
    }
}

TEST(JournalStore, AFolderThatCantBeMadeGivesNoJournal) {
    const TempDir dir;
    const std::string file = dir.Write("state", "a file, not a folder");
    EXPECT_EQ(
        JournalWriter::Start(file + os::kPathSeparator + "journals", JournalKind::Restore, "/m/"),
        nullptr);
    EXPECT_EQ(ReadAll(file), "a file, not a folder");
}

// Names for real files: the odd ones the platform's file systems take.
std::vector<std::string> FixtureNames() {
#ifdef _WIN32
    return {"a.eml", "b 100%.eml", "c-\xC3\xA4\xF0\x9F\x93\xA7.eml", "d.eml", "e.eml", "f.eml",
            "g.eml", "h.eml"};
#else
    return {"a.eml", "b\t100%.eml", "c-\xFF\xFE.eml", "d\nline.eml",
            "e.eml", "f.eml",       "g.eml",          "h.eml"};
#endif
}

// Every kind of mail, once far from its file date and once near it, one read-only.
struct Fixture {
    std::vector<std::string> paths;
    std::vector<FileTimes> times;
    explicit Fixture(const TempDir& dir) {
        const std::vector<std::string> names = FixtureNames();
        const SampleKind kinds[] = {SampleKind::Date,
                                    SampleKind::Received,
                                    SampleKind::ReceivedFallback,
                                    SampleKind::NoDate,
                                    SampleKind::UnparsableDate,
                                    SampleKind::Date,
                                    SampleKind::Received,
                                    SampleKind::Date};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int hours = i == 5 ? 2 : 24 * 40;
            paths.push_back(
                WriteSampleMail(dir, "in/" + names[i], kinds[i], HoursAfter(kMailDate, hours)));
            // Odd nanoseconds (in 100 ns steps for Windows): only an exact undo gives them back.
            const auto n = static_cast<long>(i);
            SetTimes(paths.back(), {1'500'000'000 + n, 300 * n + 100},
                     {LocalSeconds(HoursAfter(kMailDate, hours)) + 1, 123'456'700 + 100 * n});
        }
        MakeReadOnly(paths[7]);
        for (const std::string& path : paths) times.push_back(StatTimes(path));
    }
};

std::string Strip(std::string text, const std::string& prefix) {
    for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
        text.erase(at, prefix.size());
    return text;
}

TEST(JournalPass, ARestoreWithAJournalDoesAndSaysWhatOneWithoutDoes) {
    for (const int readers : {1, 16}) {
        const TempDir plain;
        const TempDir journaled;
        const Fixture without(plain);
        const Fixture with(journaled);
        FakeHost hostWithout;
        FakeHost hostWith;
        hostWithout.SetLines(without.paths, plain / "in");
        hostWith.SetLines(with.paths, journaled / "in");
        PassCounters countersWithout;
        PassCounters countersWith;
        EXPECT_EQ(
            RunPass(PassKind::Restore, hostWithout, countersWithout, hostWithout.folder, readers),
            PassEnd::Done);
        auto writer =
            JournalWriter::Start(journaled / "journals", JournalKind::Restore, journaled / "in");
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(RunPass(PassKind::Restore, hostWith, countersWith, hostWith.folder, readers,
                          writer.get()),
                  PassEnd::Done);
        ASSERT_TRUE(writer->Finish());

        ASSERT_EQ(hostWith.calls.size(), hostWithout.calls.size());
        for (std::size_t i = 0; i < hostWith.calls.size(); ++i) {
            EXPECT_EQ(Strip(hostWith.calls[i], journaled.path()),
                      Strip(hostWithout.calls[i], plain.path()));
        }
        EXPECT_EQ(hostWith.progress, hostWithout.progress);
        EXPECT_EQ(countersWith.SetCount, countersWithout.SetCount);
        EXPECT_EQ(countersWith.SetCountFallback, countersWithout.SetCountFallback);

        // In the journal: the differing files with a date (a, b, c, g, h), each with the time
        // it had; the read-only one too, since it is written before setting is tried.
        const std::optional<Journal> journal = ReadJournal(writer->Path());
        ASSERT_TRUE(journal);
        std::vector<std::string> listed;
        for (const JournalEntry& entry : journal->entries) listed.push_back(entry.path);
        EXPECT_EQ(listed, (std::vector<std::string>{with.paths[0], with.paths[1], with.paths[2],
                                                    with.paths[6], with.paths[7]}));
        for (std::size_t i = 0; i < with.paths.size(); ++i) {
            const bool set = i <= 2 || i == 6;
            EXPECT_EQ(StatTimes(with.paths[i]).modified.tv_nsec == with.times[i].modified.tv_nsec,
                      !set)
                << i;
        }
        EXPECT_TRUE(journal->finished);
        EXPECT_EQ(FilesChanged(*journal), 4U) << "the read-only one has an entry, not a new time";
    }
}

// Enough files for several batches of the journal: the files of one batch are set while
// the next one fills, by setters of their own. Whatever the readers and wherever a stop
// falls, the pass says what one without a journal says that stops after as many files, and
// every file it set was in the journal first. A stop finishes the files whose setting had
// begun: with one reader none but the one it was asked after, with more at most twice as
// many as setters run (16 at least).
TEST(JournalPass, OverManyBatchesEveryFileSetIsJournaledAndReportedInOrder) {
    constexpr std::size_t kFiles = 600;
    for (const int readers : {1, 16}) {
        for (const std::size_t stopAfter : {kFiles, std::size_t{37}, std::size_t{300}}) {
            const TempDir plain;
            const TempDir journaled;
            std::vector<std::string> withoutPaths;
            std::vector<std::string> withPaths;
            for (std::size_t i = 0; i < kFiles; ++i) {
                const std::string name = "in/" + std::to_string(i) + ".eml";
                // Every seventh file near its date: not set, yet in the batches' order.
                const int hours = i % 7 == 0 ? 2 : 24 * 40;
                for (auto* dir : {&plain, &journaled}) {
                    (dir == &plain ? withoutPaths : withPaths)
                        .push_back(WriteSampleMail(*dir, name, SampleKind::Date,
                                                   HoursAfter(kMailDate, hours)));
                }
            }
            std::vector<FileTimes> before;
            for (const std::string& path : withPaths) before.push_back(StatTimes(path));
            FakeHost hostWithout;
            FakeHost hostWith;
            hostWithout.SetLines(withoutPaths, plain / "in");
            hostWith.SetLines(withPaths, journaled / "in");
            hostWith.stopAfter = stopAfter;
            PassCounters countersWithout;
            PassCounters countersWith;
            const PassEnd end = stopAfter == kFiles ? PassEnd::Done : PassEnd::Stopped;
            auto writer = JournalWriter::Start(journaled / "journals", JournalKind::Restore,
                                               journaled / "in");
            ASSERT_NE(writer, nullptr);
            EXPECT_EQ(RunPass(PassKind::Restore, hostWith, countersWith, hostWith.folder, readers,
                              writer.get()),
                      end);
            ASSERT_TRUE(writer->Finish());
            const std::size_t reported = hostWith.progress.size();
            EXPECT_GE(reported, stopAfter);
            // Beyond the file the stop came after: at most twice as many files to set (every
            // seventh file is none) as setters run, one for each reader.
            std::size_t reach = stopAfter;
            for (std::size_t toSet = 0;
                 readers > 1 && reach < kFiles && toSet < 2 * static_cast<std::size_t>(readers);
                 ++reach) {
                if (reach % 7 != 0) ++toSet;
            }
            EXPECT_LE(reported, reach);
            hostWithout.stopAfter = reported;
            EXPECT_EQ(RunPass(PassKind::Restore, hostWithout, countersWithout, hostWithout.folder,
                              readers),
                      reported == kFiles ? PassEnd::Done : PassEnd::Stopped);

            ASSERT_EQ(hostWith.calls.size(), hostWithout.calls.size()) << stopAfter;
            for (std::size_t i = 0; i < hostWith.calls.size(); ++i) {
                EXPECT_EQ(Strip(hostWith.calls[i], journaled.path()),
                          Strip(hostWithout.calls[i], plain.path()));
            }
            EXPECT_EQ(hostWith.progress, hostWithout.progress);
            EXPECT_EQ(countersWith.SetCount, countersWithout.SetCount);

            const std::optional<Journal> journal = ReadJournal(writer->Path());
            ASSERT_TRUE(journal);
            std::size_t changed = 0;
            for (std::size_t i = 0; i < withPaths.size(); ++i) {
                if (StatTimes(withPaths[i]).modified.tv_sec == before[i].modified.tv_sec) {
                    continue;
                }
                ++changed;
                EXPECT_LT(i, reported) << "set and not reported: " << i;
                const auto entry =
                    std::find_if(journal->entries.begin(), journal->entries.end(),
                                 [&](const JournalEntry& e) { return e.path == withPaths[i]; });
                EXPECT_NE(entry, journal->entries.end()) << "set without an entry: " << i;
            }
            EXPECT_EQ(changed, static_cast<std::size_t>(countersWith.SetCount));
        }
    }
}

// A host that fails at its `failAt`-th call of one kind: the threshold, read as a file is
// evaluated while earlier batches are set and their entries are on their way to the disk;
// the listing of a differing file, or the progress after a file, both heard while a batch
// is being set, its setters ahead of the pass.
enum class FailIn { Threshold, AddResult, Progress };

class FailingHost : public FakeHost {
  public:
    FailingHost(FailIn in, std::size_t at) : failIn(in), failAt(at) {}
    std::int32_t Threshold() override {
        Count(FailIn::Threshold);
        return FakeHost::Threshold();
    }
    void AddResult(std::u16string_view path) override {
        Count(FailIn::AddResult);
        FakeHost::AddResult(path);
    }
    void Progress(std::size_t done, std::size_t total) override {
        Count(FailIn::Progress);
        FakeHost::Progress(done, total);
    }
    FailIn failIn;
    std::size_t failAt;
    std::size_t calls = 0;

  private:
    void Count(FailIn in) {
        if (in == failIn && ++calls == failAt) throw std::runtime_error("host failure");
    }
};

// An error escaping the host mid-pass leaves the pass once the batch on its way to the disk
// is written and the files whose setting had begun are set. Every file the pass set by then
// is in the journal and counted, in the pass's counters and in the journal's own count, so
// that the plain undo finds the journal.
TEST(JournalPass, AnEscapingErrorLeavesEveryFileSetJournaledAndCounted) {
    constexpr std::size_t kFiles = 400;
    const struct {
        FailIn in;
        std::size_t at;
    } cases[] = {
        {FailIn::Threshold, 20}, {FailIn::Threshold, 150}, {FailIn::Threshold, 390},
        {FailIn::AddResult, 1},  {FailIn::AddResult, 40},  {FailIn::AddResult, 300},
        {FailIn::Progress, 1},   {FailIn::Progress, 40},   {FailIn::Progress, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.in)) + " at " + std::to_string(c.at));
        const TempDir dir;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < kFiles; ++i) {
            paths.push_back(WriteSampleMail(dir, "in/" + std::to_string(i) + ".eml",
                                            SampleKind::Date, HoursAfter(kMailDate, 24 * 40)));
        }
        std::vector<std::int64_t> before;
        for (const std::string& path : paths) before.push_back(ModifiedSeconds(path));
        FailingHost host(c.in, c.at);
        host.SetLines(paths, dir / "in");
        PassCounters counters;
        auto writer = JournalWriter::Start(dir / "journals", JournalKind::Restore, dir / "in");
        ASSERT_NE(writer, nullptr);
        EXPECT_THROW(
            (void)RunPass(PassKind::Restore, host, counters, host.folder, 16, writer.get()),
            std::runtime_error);
        ASSERT_TRUE(writer->Finish());
        const std::optional<Journal> journal = ReadJournal(writer->Path());
        ASSERT_TRUE(journal);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (ModifiedSeconds(paths[i]) == before[i]) continue;
            ++changed;
            if (c.in == FailIn::Threshold) {
                EXPECT_LT(i, c.at) << "set after the error: " << i;
            }
            EXPECT_TRUE(std::any_of(journal->entries.begin(), journal->entries.end(),
                                    [&](const JournalEntry& e) { return e.path == paths[i]; }))
                << "set without an entry: " << i;
        }
        EXPECT_EQ(changed, static_cast<std::size_t>(counters.SetCount));
        EXPECT_EQ(changed, FilesChanged(*journal));
    }
}

class Outcomes : public UndoHost {
  public:
    void Done(const JournalEntry& entry, UndoOutcome outcome, os::SetResult reason) override {
        seen.emplace_back(entry.path, outcome);
        (void)reason;
    }
    std::vector<std::pair<std::string, UndoOutcome>> seen;
};

TEST(JournalUndo, EveryTimeGoesBackExceptWhereTheFileChangedSince) {
    const TempDir dir;
    const Fixture fixture(dir);
    FakeHost host;
    host.SetLines(fixture.paths, dir / "in");
    PassCounters counters;
    auto writer = JournalWriter::Start(dir / "journals", JournalKind::Restore, dir / "in");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(RunPass(PassKind::Restore, host, counters, host.folder, 4, writer.get()),
              PassEnd::Done);
    ASSERT_TRUE(writer->Finish());
    const std::string content = ReadAll(fixture.paths[0]);
    // Touched after the restore: c. Removed: b.
    SetTimes(fixture.paths[2], {1'600'000'000, 0}, {1'600'000'000, 500});
    ASSERT_TRUE(os::RemoveFile(fixture.paths[1]));

    std::optional<Journal> journal = ReadJournal(writer->Path());
    ASSERT_TRUE(journal);
    Outcomes outcomes;
    auto own = JournalWriter::Start(dir / "journals", JournalKind::Undo, journal->folder);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(UndoJournal(PlanFor(*journal), outcomes, own.get()), UndoEnd::Done);
    ASSERT_TRUE(own->Finish());
    using O = UndoOutcome;
    EXPECT_EQ(outcomes.seen, (std::vector<std::pair<std::string, UndoOutcome>>{
                                 {fixture.paths[0], O::PutBack},
                                 {fixture.paths[1], O::Missing},
                                 {fixture.paths[2], O::Changed},
                                 {fixture.paths[6], O::PutBack},
                                 {fixture.paths[7], O::AlreadyBack}}));
    const FileTimes a = StatTimes(fixture.paths[0]);
    EXPECT_EQ(a.modified.tv_sec, fixture.times[0].modified.tv_sec);
    EXPECT_EQ(a.modified.tv_nsec, fixture.times[0].modified.tv_nsec);
    EXPECT_EQ(StatTimes(fixture.paths[2]).modified.tv_nsec, 500);
    EXPECT_EQ(ReadAll(fixture.paths[0]), content);

    // The undo's own journal puts the restored date back again.
    journal = ReadJournal(own->Path());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->kind, JournalKind::Undo);
    ASSERT_EQ(journal->entries.size(), 2U);
    EXPECT_EQ(journal->entries[0].path, fixture.paths[0]);
    EXPECT_EQ(journal->entries[0].before.seconds, LocalSeconds(kMailDate));
}

// A journal edited by hand (or one whose folder was replaced) can't lead an undo out of its
// folder: a file elsewhere keeps its time, even one at the time the entry names.
TEST(JournalUndo, NothingOutsideTheJournalsFolderIsSet) {
    const TempDir dir;
    const std::string inside = WriteSampleMail(dir, "in/a.eml", SampleKind::Date, kMailDate);
    const std::string outside = WriteSampleMail(dir, "out/b.eml", SampleKind::Date, kMailDate);
    const FileTimes was = StatTimes(outside);
    const os::UtcTime now{static_cast<std::int64_t>(was.modified.tv_sec),
                          static_cast<std::int32_t>(was.modified.tv_nsec)};
    Journal journal;
    journal.folder = dir / "in";
    journal.entries = {{outside, {1'000'000'000, 0}, now},
                       {dir / "in/../out/b.eml", {1'000'000'000, 0}, now},
                       {inside, {1'000'000'000, 0}, now}};
    class Reasons : public UndoHost {
      public:
        void Done(const JournalEntry&, UndoOutcome outcome, os::SetResult reason) override {
            seen.emplace_back(outcome, reason);
        }
        std::vector<std::pair<UndoOutcome, os::SetResult>> seen;
    } reasons;
    EXPECT_EQ(UndoJournal(PlanFor(journal), reasons, nullptr), UndoEnd::Done);
    ASSERT_EQ(reasons.seen.size(), 3U);
    EXPECT_EQ(reasons.seen[0], std::make_pair(UndoOutcome::NotSet, os::SetResult::Outside));
    EXPECT_EQ(reasons.seen[1].first, UndoOutcome::NotSet);
    EXPECT_EQ(reasons.seen[2].first, UndoOutcome::PutBack);
    EXPECT_EQ(StatTimes(outside).modified.tv_sec, was.modified.tv_sec);
    EXPECT_EQ(StatTimes(inside).modified.tv_sec, 1'000'000'000);
}

}  // namespace
}  // namespace solvane::testing
