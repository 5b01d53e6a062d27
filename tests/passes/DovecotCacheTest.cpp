// Dovecot's caches of the arrival dates: where they lie, which folders a restore set mails
// in, and that removing them takes that one file and nothing a link leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Folders.h"
#include "os/OutputFile.h"
#include "passes/DovecotCache.h"
#include "passes/Journal.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace solvane {
namespace {

using testing::TempDir;

// `path` with "/" as this system's separator.
std::string P(std::string path) {
    for (char& c : path) {
        if (c == '/') c = os::kPathSeparator;
    }
    return path;
}

// A maildir below the root keeps its relative place under the index folder: /m/.Sent/ with /idx
// gives /idx/.Sent/. Without an index folder, or for a maildir outside the root such as
// /elsewhere/, the cache lies beside the mails. The index folder may end in a separator or not.
TEST(DovecotCachePath, BesideTheMailsOrAtTheSamePlaceBelowTheIndexFolder) {
    const TempDir index;
    struct Case {
        std::string maildir, root, indexRoot, expected;
    };
    const std::vector<Case> cases = {
        {P("/m/.Sent/"), P("/m/"), "", P("/m/.Sent/dovecot.index.cache")},
        {P("/m/"), P("/m/"), "", P("/m/dovecot.index.cache")},
        {P("/m/.Sent/"), P("/m/"), P("/idx"), P("/idx/.Sent/dovecot.index.cache")},
        {P("/m/.A.B/"), P("/m/"), P("/idx/"), P("/idx/.A.B/dovecot.index.cache")},
        {P("/m/"), P("/m/"), P("/idx"), P("/idx/dovecot.index.cache")},
        {P("/elsewhere/"), P("/m/"), P("/idx"), P("/elsewhere/dovecot.index.cache")},
        // The INBOX's own folder, where Dovecot keeps it.
        {P("/m/"), P("/m/"), index.path(), index / ".INBOX/dovecot.index.cache"},
    };
    // Must be on disk before the loop: the same maildir and root give the index folder itself for
    // /idx, where no such file was written, but .INBOX here.
    index.Write(".INBOX/dovecot.index.cache", "cache");
    for (const Case& c : cases) {
        EXPECT_EQ(DovecotCachePath(c.maildir, c.root, c.indexRoot), c.expected) << c.maildir;
    }
}

// Seven mails give two folders: /m/cur/1 and /m/new/4 both count for /m/, /m/.Sent/ is noted by
// its first mail in new, and /loose, which lies in no maildir subfolder, adds nothing.
TEST(SetMaildirFolders, EachFolderOnceInTheOrderOfItsFirstMail) {
    SetMaildirFolders folders;
    for (const char* path : {"/m/cur/1", "/m/cur/2", "/m/.Sent/new/3", "/m/new/4", "/m/tmp/5",
                             "/m/.Sent/cur/6", "/loose"}) {
        folders.Note(P(path));
    }
    EXPECT_EQ(folders.Folders(), (std::vector<std::string>{P("/m/"), P("/m/.Sent/")}));
}

TEST(RemoveDovecotCaches, RemovesThatFileOnlyJournaledAndNeverWhatALinkLeadsTo) {
    const TempDir dir;
    const TempDir state;
    const std::string plain = dir.Write("a/dovecot.index.cache", "cache");
    const std::string index = dir.Write("a/dovecot.index", "index");
    dir.MakeFolder("b/dovecot.index.cache");  // no file: passed over
    // The folder in b and the path in c, which is never created, must yield no removal entry at
    // all, not a failed one.
    std::vector<std::string> caches = {plain, dir / "b/dovecot.index.cache",
                                       dir / "c/dovecot.index.cache"};
    // Stays empty where the system can't make links; the later checks use that to skip the link
    // case.
    std::string target;
    if (testing::CanMakeLinks()) {
        target = dir.Write("precious", "keep me");
        dir.MakeFolder("d");
        testing::MakeLink(target, dir / "d/dovecot.index.cache");
        caches.push_back(dir / "d/dovecot.index.cache");
    }
    auto journal = JournalWriter::Start(state.path(), JournalKind::Restore, dir.path());
    ASSERT_TRUE(journal);
    journal->Add(dir / "a/cur/1", {1, 0}, {2, 0});  // a journal with nothing set is removed
    const std::vector<CacheRemoval> removals = RemoveDovecotCaches(caches, journal.get());
    // The journal is finished before it is read back below.
    ASSERT_TRUE(journal->Finish());

    std::vector<std::string> removed;
    for (const CacheRemoval& removal : removals) {
        EXPECT_EQ(removal.outcome, CacheOutcome::Removed) << removal.path;
        removed.push_back(removal.path);
    }
    // In the order of `caches`, since the lists are compared element by element.
    std::vector<std::string> expected = {plain};
    if (!target.empty()) expected.push_back(dir / "d/dovecot.index.cache");
    EXPECT_EQ(removed, expected);
    EXPECT_FALSE(os::Exists(plain));
    EXPECT_TRUE(os::Exists(index));
    EXPECT_TRUE(os::IsFolder(dir / "b/dovecot.index.cache"));
    // The link's own path is reported as removed, while the file it pointed to keeps its content.
    if (!target.empty()) {
        EXPECT_EQ(testing::ReadAll(target), "keep me");
    }
    const auto read = ParseJournal(*os::ReadWholeFile(journal->Path()));
    ASSERT_TRUE(read);
    // The journal names exactly the removed paths, so the skipped folder and the missing file
    // leave no line in it.
    EXPECT_EQ(read->removed, expected);
    EXPECT_EQ(read->damagedLines, 0U);
}

}  // namespace
}  // namespace solvane
