// solvane-cli on Maildir stores: which files it takes, what it says of Dovecot's caches of the
// arrival dates, and that --dovecot-cache removes exactly those caches, journaled, and undo
// removes them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Folders.h"
#include "os/OutputFile.h"
#include "os/OwnFiles.h"
#include "passes/Journal.h"
#include "tests/cli/CliRun.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

// A Maildir store: INBOX and ".Sent" with a mail each dated a month late, ".Old" whose mail
// is already right; Dovecot's index files in each folder, or below `index` when given.
struct Store {
    // Store builds on disk what the tests then run commands on. Three of its four mails are a
    // month late, but one of those lies in tmp, so a correct pass finds two to set.
    TempDir dir;
    TempDir state;
    // Declared after state because it takes state's path: members are initialized in the order of
    // declaration and destroyed in reverse.
    JournalsIn journals{state.path()};
    std::string inbox, sent, old, half;

    // The pointer is read here and not kept. Without it the index files go beside the mails, as in
    // a plain Dovecot store.
    explicit Store(const TempDir* index = nullptr) {
        for (const char* folder : {"", ".Sent/", ".Old/"}) {
            for (const char* part : {"cur", "new", "tmp"})
                dir.MakeFolder(std::string(folder) + part);
            // Dovecot keeps the INBOX's index files in ".INBOX" of its index folder.
            const TempDir& base = index != nullptr ? *index : dir;
            // *folder is 0 for the empty name, the INBOX. With an index folder its cache is thus
            // .INBOX/dovecot.index.cache, without one plain dovecot.index.cache; ".Sent/" and
            // ".Old/" stay the same in both cases.
            const std::string at = index != nullptr && *folder == 0 ? ".INBOX/" : folder;
            for (const char* file : {"dovecot.index", "dovecot.index.log", "dovecot.index.cache"}) {
                base.Write(at + file, "index");
            }
        }
        // 24 * 30 hours are 30 days. This mail lies in cur and the next one in new, so a pass that
        // skips either subfolder shows in the counts.
        inbox = WriteSampleMail(dir, "cur/1035478339.1.host,S=120", SampleKind::Date,
                                HoursAfter(kMailDate, 24 * 30));
        sent = WriteSampleMail(dir, ".Sent/new/1035478340.2.host", SampleKind::Date,
                               HoursAfter(kMailDate, 24 * 30));
        // The control: a restore has nothing to set in this folder, so its cache has to stay.
        old = WriteSampleMail(dir, ".Old/cur/1035478341.3.host", SampleKind::Date, kMailDate);
        // As late as the others, so that a pass which wrongly enters tmp gives itself away by a
        // changed time or a higher count.
        half = WriteSampleMail(dir, "tmp/1035478342.4.host", SampleKind::Date,
                               HoursAfter(kMailDate, 24 * 30));
    }
};

// Reads the list of removed files from the last journal listed, which the tests take for that of
// the latest run. The result is empty when there is no journal, when it cannot be parsed and when
// it lists no removal.
std::vector<std::string> Removed() {
    const std::vector<std::string> journals = ListJournals(os::JournalFolder());
    if (journals.empty()) return {};
    const auto journal = ParseJournal(*os::ReadWholeFile(journals.back()));
    return journal ? journal->removed : std::vector<std::string>{};
}

TEST(CliMaildir, ChecksTheMailsInCurAndNewOnly) {
    const Store store;
    const CliRun run = Cli({"check", "--maildir", store.dir.path()});
    EXPECT_EQ(run.status, 0);
    // The total of 3 includes the correct mail in .Old but not the one in tmp. The output is
    // compared whole, so the order counts too: .Sent comes before the INBOX's cur.
    EXPECT_EQ(run.out, store.sent + "\n" + store.inbox +
                           "\nEML-Dateien gesamt: 3\n"
                           "Bei: 2 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.\n");
    const TempDir empty;
    // A folder without cur and new gets a message of its own instead of a count of 0.
    EXPECT_EQ(Cli({"check", "--maildir", empty.path()}).out,
              "Es befinden sich keine Mails in Maildir-Ordnern (cur/, new/) im angegebenen "
              "Ordner!\n");
}

TEST(CliMaildir, RestoreNamesTheCachesOfTheFoldersItSetAndLeavesThem) {
    const Store store;
    const CliRun run = Cli({"restore", "--maildir", store.dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Dovecot zeigt die neuen Daten erst"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("  " + (store.dir / "dovecot.index.cache") + "\n"), std::string::npos);
    EXPECT_NE(run.err.find("  " + (store.dir / ".Sent/dovecot.index.cache") + "\n"),
              std::string::npos);
    // No mail was set in .Old, so its cache holds no outdated date and the hint must not mention
    // it.
    EXPECT_EQ(run.err.find(".Old"), std::string::npos) << run.err;
    EXPECT_TRUE(os::Exists(store.dir / "dovecot.index.cache"));
    // Without --dovecot-cache the run just names the caches: the files stay, and the journal lists
    // no removal.
    EXPECT_TRUE(Removed().empty());
}

TEST(CliMaildir, RemovesOnlyTheCachesWhereItSetJournaledAndUndoRemovesThemAgain) {
    const Store store;
    const CliRun run = Cli({"restore", "--maildir", "--dovecot-cache", store.dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // In the order in which the journal lists them, since the vectors are compared element by
    // element.
    const std::vector<std::string> caches = {store.dir / ".Sent/dovecot.index.cache",
                                             store.dir / "dovecot.index.cache"};
    EXPECT_EQ(Removed(), caches);
    for (const std::string& cache : caches) EXPECT_FALSE(os::Exists(cache)) << cache;
    // The index and its log stay even where mails were set; in .Old the cache stays as well, as
    // nothing was set there.
    for (const char* kept : {"dovecot.index", "dovecot.index.log", ".Sent/dovecot.index",
                             ".Old/dovecot.index.cache"}) {
        EXPECT_TRUE(os::Exists(store.dir / kept)) << kept;
    }
    EXPECT_EQ(ModifiedSeconds(store.half), LocalSeconds(HoursAfter(kMailDate, 24 * 30)));

    // Dovecot builds the caches again with the restored dates; the undo removes them again.
    for (const std::string& cache : caches)
        (void)store.dir.Write(cache.substr(store.dir.path().size() + 1), "new");
    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(ModifiedSeconds(store.inbox), LocalSeconds(HoursAfter(kMailDate, 24 * 30)));
    // This proves something because the loop above wrote the caches anew; otherwise they would
    // still be missing from the restore.
    for (const std::string& cache : caches) EXPECT_FALSE(os::Exists(cache)) << cache;
    EXPECT_EQ(Removed(), caches);  // the undo's own journal, so that it can be undone too
}

TEST(CliMaildir, FindsTheCachesBelowTheIndexFolderItIsGiven) {
    // Has to exist before the store, whose constructor writes the index files into it.
    const TempDir index;
    const Store store(&index);
    // The caches do not lie beside the mails here, so without the index folder the run can merely
    // point to the option that names it.
    const CliRun beside = Cli({"restore", "--maildir", "--dovecot-cache", store.dir.path()});
    EXPECT_NE(beside.err.find("--dovecot-index ORDNER"), std::string::npos) << beside.err;
    (void)Cli({"undo"});
    // The undo before this made the mails late again. Without it the second restore would find
    // nothing to set and so no cache to remove.
    const CliRun run = Cli({"restore", "--maildir", "--dovecot-cache", "--dovecot-index",
                            index.path(), store.dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(os::Exists(index / ".INBOX/dovecot.index.cache"));
    EXPECT_FALSE(os::Exists(index / ".Sent/dovecot.index.cache"));
    EXPECT_TRUE(os::Exists(index / ".Old/dovecot.index.cache"));
}

// Maildir files end their lines with a bare LF; the mail's moment counts, zone included.
TEST(CliMaildir, DatesMailsByTheRfc5322RulesAtTheMomentTheirDateNames) {
    const TempDir dir;
    const TempDir state;
    const JournalsIn journals(state.path());
    for (const char* part : {"cur", "new", "tmp"}) dir.MakeFolder(part);
    const std::string mail =
        dir.Write("cur/1110874830.M1P1.host,S=60:2,S",
                  "Return-Path: <anna@example.org>\nDate: Tue, 15 Mar 2005 10:20:30 +0200\n"
                  "Subject: x\n\nHallo\n");
    const CliRun run = Cli({"restore", "--maildir", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // A fixed count of UTC seconds rather than LocalSeconds: 10:20:30 less the two hours of +0200
    // is 08:20:30, whatever zone the test runs in.
    EXPECT_EQ(ModifiedSeconds(mail), 1110874830);  // 2005-03-15 08:20:30 UTC
    const CliRun explain = Cli({"explain", "--maildir", dir.path()});
    EXPECT_NE(explain.out.find("\"mail_utc\":\"2005-03-15T08:20:30Z\""), std::string::npos)
        << explain.out;
}

TEST(CliMaildir, CacheOptionsNeedAMaildirRestore) {
    const TempDir dir;
    // The first row spells out its type so that the loop can deduce a list of argument vectors
    // from the braces. The rows lack --maildir, use check, lack --dovecot-cache, and use check
    // with the "=" form of the index option.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"restore", "--dovecot-cache", dir.path()},
          {"check", "--maildir", "--dovecot-cache", dir.path()},
          {"restore", "--maildir", "--dovecot-index", dir.path()},
          {"check", "--maildir", "--dovecot-index=" + dir.path(), dir.path()}}) {
        // Status 2 stands for a usage error, as opposed to the 1 of a run that fails.
        EXPECT_EQ(Cli(args).status, 2) << args[1];
    }
}

}  // namespace
}  // namespace solvane::testing
