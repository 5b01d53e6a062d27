// The rules solvane-cli keeps for its journals: a line a full disk cut is never used, nor
// made whole by a later line; journals live only in folders of the user's own; a plain undo
// takes the newest restore not yet undone and finishes one an undo killed half-way left;
// a restore not yet undone is never removed on its own.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "os/Folders.h"
#include "os/OwnFiles.h"
#include "passes/Journal.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/MailTree.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/Fixtures.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

std::string JournalsOf(const TempDir& dir) {
#ifdef _WIN32
    return dir / "state/Solvane/Journals";
#else
    return dir / "state/solvane/journals";
#endif
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A full disk cut the last entry of a restore's journal in the middle of its path, before
// the pass set that file: "…/Angebot.eml (1).eml" became "…/Angebot.eml". Neither undoing
// that journal nor undoing it again may ever set the other file, "Angebot.eml", by it.
TEST(CliJournalRules, ALineCutByAFullDiskNeverBecomesARecord) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const std::string copy = WriteSampleMail(dir, "mail/Angebot.eml (1).eml", SampleKind::Date,
                                             HoursAfter(kMailDate, 80));
    const FileTimes copyBefore = StatTimes(copy);
    ASSERT_EQ(Cli({"restore", dir / "mail"}).status, 0);
    const std::vector<std::string> journals = ListJournals(JournalsOf(dir));
    ASSERT_EQ(journals.size(), 1U);
    const std::string journal = journals[0];
    std::string text = ReadAll(journal);
    const std::size_t cut = text.find("Angebot.eml (1).eml");
    ASSERT_NE(cut, std::string::npos) << text;
    text.resize(cut + std::string("Angebot.eml").size());
    dir.Write(journal.substr(dir.path().size() + 1), text);
    SetTimes(copy, copyBefore.accessed, copyBefore.modified);  // the pass stopped before it
    const std::string offer =
        WriteSampleMail(dir, "mail/Angebot.eml", SampleKind::Date, HoursAfter(kMailDate, 50));
    const FileTimes offerBefore = StatTimes(offer);

    const CliRun undo = Cli({"undo", "--no-journal", journal});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_FALSE(Contains(ReadAll(journal), "Angebot.eml")) << ReadAll(journal);
    // A later restore sets both mails to their date; undoing the cut journal again leaves
    // them so, and the plain undo of that restore gives each its own time back.
    ASSERT_EQ(Cli({"restore", dir / "mail"}).status, 0);
    ASSERT_EQ(ModifiedSeconds(offer), LocalSeconds(kMailDate));
    (void)Cli({"undo", "--no-journal", journal});
    EXPECT_EQ(ModifiedSeconds(offer), LocalSeconds(kMailDate));
    const CliRun plain = Cli({"undo", "--no-journal"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(SameTime(StatTimes(offer).modified, offerBefore.modified));
    EXPECT_TRUE(SameTime(StatTimes(copy).modified, copyBefore.modified));
}

#ifndef _WIN32

// A journal folder that others may write to is refused before any file changes, naming
// the folder; without a journal the restore runs. (Windows: in tests/os/OsWin32Test.cpp.)
TEST(CliJournalRules, AJournalFolderOthersMayWriteToIsRefused) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 6);
    ASSERT_EQ(Cli({"check", dir / "mail"}).status, 0);
    ASSERT_TRUE(os::MakeFolders(JournalsOf(dir)));
    const std::string open = dir / "state/solvane";
    ChangeMode(open, 0777);
    const CliRun restore = Cli({"restore", "-r", dir / "mail"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_NE(restore.err.find("Der Ordner " + open + " der Journale gehört nicht Ihnen allein"),
              std::string::npos)
        << restore.err;
    EXPECT_TRUE(Contains(restore.err, "Es wurde keine Datei geändert.")) << restore.err;
    EXPECT_EQ(tree.Changed(), 0U);
    EXPECT_TRUE(ListJournals(JournalsOf(dir)).empty());

    const CliRun without = Cli({"restore", "--no-journal", "-r", dir / "mail"});
    EXPECT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(tree.Changed(), 5U);
}

// A throwaway second user, made for a test that runs as root and removed afterwards.
class OtherUser {
  public:
    OtherUser() {
        if (::geteuid() != 0) return;
        name_ = "solvtest" + std::to_string(::getpid() % 100000);
        const std::string add =
            "useradd --no-create-home --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
        // useradd waits for nobody's lock on /etc/passwd: a few tries.
        for (int tries = 0; tries < 5 && !made_; ++tries) {
            made_ = std::system(add.c_str()) == 0;  // NOLINT(concurrency-mt-unsafe)
            if (!made_) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!made_) return;
        const std::string id = "id -u " + name_ + " > /dev/null 2>&1";
        uid_ = static_cast<uid_t>(std::stoul(Output("id -u " + name_)));
        gid_ = static_cast<gid_t>(std::stoul(Output("id -g " + name_)));
        (void)id;
    }
    ~OtherUser() {
        if (!made_) return;
        const std::string remove = "userdel " + name_ + " >/dev/null 2>&1";
        (void)std::system(remove.c_str());  // NOLINT(concurrency-mt-unsafe)
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    [[nodiscard]] bool Made() const { return made_; }
    // Gives `path` (not following a link there) to this user.
    void Owns(const std::string& path) const { ASSERT_EQ(::lchown(path.c_str(), uid_, gid_), 0); }

  private:
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[64];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
            ::pclose(pipe);
        }
        return text.empty() ? "0" : text;
    }
    std::string name_;
    bool made_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Root's state folder lies in a folder another user controls, who linked "solvane" to a
// folder of root's with files named like journals: the restore refuses, changes nothing,
// and removes none of root's files.
TEST(CliJournalRules, RootRefusesAStateFolderAnotherUserControls) {
    const OtherUser anna;
    if (!anna.Made()) GTEST_SKIP() << "needs root, to make a second user";
    const TempDir dir;
    const Tree tree(dir, 6);
    const std::string secret = dir.MakeFolder("secret/journals");
    ChangeMode(dir / "secret", 0700);
    std::vector<std::string> rootFiles;
    for (int i = 0; i < 25; ++i) {
        rootFiles.push_back(dir.Write("secret/journals/2020010" + std::to_string(i % 10) +
                                          "T00000" + std::to_string(i / 10) +
                                          ".000000000Z-restore.txt",
                                      "root's own " + std::to_string(i)));
    }
    const std::string shared = dir.MakeFolder("shared/state");
    anna.Owns(dir / "shared");
    anna.Owns(shared);
    MakeLink(dir / "secret", shared + "/solvane");
    anna.Owns(shared + "/solvane");
    const JournalsIn home(shared);

    const CliRun restore = Cli({"restore", "-r", dir / "mail"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_TRUE(Contains(restore.err, "Der Ordner " + shared + " der Journale")) << restore.err;
    EXPECT_EQ(tree.Changed(), 0U);
    for (std::size_t i = 0; i < rootFiles.size(); ++i) {
        EXPECT_EQ(ReadAll(rootFiles[i]), "root's own " + std::to_string(i));
    }
    EXPECT_EQ(Cli({"restore", "--no-journal", "-r", dir / "mail"}).status, 0);
}

// A journal another user owns, or a link named like a journal, in root's own journal
// folder: no undo reads it, appends to it or removes it.
TEST(CliJournalRules, AJournalAnotherUserOwnsIsNeverUsed) {
    const OtherUser anna;
    if (!anna.Made()) GTEST_SKIP() << "needs root, to make a second user";
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 4);
    const std::string root = tree.paths[1];
    const FileTimes rootBefore = StatTimes(root);
    ASSERT_TRUE(os::MakeFolders(JournalsOf(dir)));
    const std::string planted = JournalsOf(dir) + "/19990101T000000.000000000Z-restore.txt";
    const std::string forged =
        "solvane-journal 1\nkind restore\nfolder " + dir / "mail" +
        "/\nstarted 2999-01-01T00:00:00.000000000Z\nentry "
        "1970-01-02T00:00:00.000000000Z " +
        FormatUtcTime(
            {rootBefore.modified.tv_sec, static_cast<std::int32_t>(rootBefore.modified.tv_nsec)}) +
        " " + root + "\n";
    dir.Write(planted.substr(dir.path().size() + 1), forged);
    anna.Owns(planted);
    const std::string secret = dir.Write("secret.txt", forged);
    ChangeMode(secret, 0600);
    const std::string link = JournalsOf(dir) + "/19990101T000001.000000000Z-restore.txt";
    MakeLink(secret, link);

    EXPECT_EQ(Cli({"undo", "--no-journal"}).status, 2);
    EXPECT_EQ(Cli({"undo", "--no-journal", planted}).status, 2);
    EXPECT_EQ(Cli({"undo", "--no-journal", link}).status, 2);
    EXPECT_TRUE(SameTime(StatTimes(root).modified, rootBefore.modified));
    EXPECT_EQ(ReadAll(planted), forged);
    EXPECT_EQ(ReadAll(secret), forged);
    // Neither is removed to keep the number of journals down.
    for (int i = 0; i < 22; ++i) {
        ASSERT_EQ(Cli({"restore", "-r", dir / "mail"}).status, 0);
        ASSERT_EQ(Cli({"undo"}).status, 0);
    }
    EXPECT_EQ(ReadAll(planted), forged);
    EXPECT_TRUE(os::Exists(link));
}

#endif

// `solvane-cli undo` in a process of its own, which a test ends without warning: SIGKILL,
// or TerminateProcess on Windows.
class UndoProcess {
  public:
#ifndef _WIN32
    UndoProcess() : child_(::fork()) {
        if (child_ == 0) {
            std::ostringstream out, err;
            ::_exit(RunCli({"undo"}, out, err));
        }
    }
    [[nodiscard]] bool Started() const {
        return child_ > 0;
    }
    [[nodiscard]] bool Running() {
        return ::waitpid(child_, &status_, WNOHANG) == 0;
    }
    void Kill() {
        ::kill(child_, SIGKILL);
        (void)::waitpid(child_, &status_, 0);
    }

  private:
    pid_t child_;
    int status_ = 0;
#else
    UndoProcess() {
        const std::wstring program = CliProgram();
        std::wstring line = L"\"" + program + L"\" undo";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                    CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child_) != FALSE;
    }
    ~UndoProcess() {
        if (!started_) return;
        ::CloseHandle(child_.hThread);
        ::CloseHandle(child_.hProcess);
    }
    [[nodiscard]] bool Started() const {
        return started_;
    }
    [[nodiscard]] bool Running() const {
        return ::WaitForSingleObject(child_.hProcess, 0) == WAIT_TIMEOUT;
    }
    void Kill() const {
        (void)::TerminateProcess(child_.hProcess, 9);
        (void)::WaitForSingleObject(child_.hProcess, INFINITE);
    }

  private:
    PROCESS_INFORMATION child_{};
    bool started_ = false;
#endif
    UndoProcess(const UndoProcess&) = delete;
    UndoProcess& operator=(const UndoProcess&) = delete;
};

// Undoes the restore of `tree` with an undo ended once its journal has its entries (or at
// once) and `laterUs` microseconds more, or once it ended, then with a plain undo: every
// file has its time before, exactly, and nothing is left to undo.
void KillUndoThenUndo(const TempDir& dir, const Tree& tree, bool atOnce, int laterUs) {
    const std::string when = (atOnce ? "at once + " : "its journal + ") + std::to_string(laterUs);
    const std::string journals = JournalsOf(dir);
    ASSERT_EQ(Cli({"restore", "-r", "-j", "4", dir / "mail"}).status, 0) << when;
    const std::vector<std::string> old = ListJournals(journals);
    UndoProcess undoing;
    ASSERT_TRUE(undoing.Started());
    const auto journalWritten = [&] {
        const std::vector<std::string> now = ListJournals(journals);
        return !now.empty() && std::find(old.begin(), old.end(), now.back()) == old.end() &&
               ReadAll(now.back()).find("\nentry ") != std::string::npos;
    };
    while (!atOnce && !journalWritten() && undoing.Running()) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(laterUs));
    undoing.Kill();

    const CliRun undo = Cli({"undo"});
    // Nothing is left to undo when the killed undo had ended already.
    EXPECT_TRUE(undo.status == 0 || undo.status == 2) << when << ": " << undo.err;
    tree.ExpectAsBefore();
    const CliRun again = Cli({"undo"});
    EXPECT_EQ(again.status, 2) << when << ": " << again.out;
    tree.ExpectAsBefore();
    EXPECT_FALSE(::testing::Test::HasFailure()) << when;
}

// An undo killed at any moment, then a plain undo: the restore is undone, exactly, once;
// the plain undo never takes the killed undo's journal.
TEST(CliJournalRules, AnUndoKilledAtAnyMomentIsFinishedByThePlainUndo) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
#ifndef _WIN32
    const Tree tree(dir, 1200);
    constexpr int kLatestUs = 6000;
    constexpr int kRounds = 10;
#else
    const Tree tree(dir, 600);  // a Windows program under Wine starts and sets slowly
    constexpr int kLatestUs = 300'000;
    constexpr int kRounds = 6;
#endif
    // The undo's journal takes all its entries at once, then it sets the files: killed at
    // once, or a random while after its journal has them.
    std::mt19937 random(20270105);
    for (int round = 0; round < kRounds; ++round) {
        const int laterUs =
            round < 2 ? 0 : std::uniform_int_distribution<int>(0, kLatestUs)(random);
        KillUndoThenUndo(dir, tree, round == 0, laterUs);
        if (::testing::Test::HasFailure()) return;
    }
}

// What a killed undo leaves: its journal, without its end, and the first files of the
// restore set back. The plain undo that finishes it writes a journal holding every file the
// restore set, the killed undo's too: undoing that journal, named, sets them all again.
TEST(CliJournalRules, TheUndoThatFinishesAKilledOneCanBeUndoneWhole) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 12);
    ASSERT_EQ(Cli({"restore", "-r", dir / "mail"}).status, 0);
    const std::string restore = ListJournals(os::JournalFolder()).at(0);
    const std::optional<Journal> journal = ReadJournal(restore);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->entries.size(), 9U);
    {
        const std::unique_ptr<JournalWriter> killed =
            JournalWriter::Start(os::JournalFolder(), JournalKind::Undo, journal->folder, restore);
        ASSERT_TRUE(killed);
        for (std::size_t i = 0; i < 4; ++i) {
            const JournalEntry& entry = journal->entries[i];
            killed->Add(entry.path, entry.set, entry.before);
        }
        ASSERT_TRUE(killed->Commit());
        for (std::size_t i = 0; i < 3; ++i) {
            const JournalEntry& entry = journal->entries[i];
            SetTimes(entry.path, StatTimes(entry.path).accessed,
                     {entry.before.seconds, entry.before.nanoseconds});
        }
    }
    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_TRUE(Contains(undo.out,
                         "Bei 6 EML-Dateien das frühere Änderungsdatum wieder gesetzt.\n"
                         "3 EML-Dateien hatten ihr früheres Datum schon.\n"))
        << undo.out;
    tree.ExpectAsBefore();
    EXPECT_TRUE(ReadJournal(restore)->undone);
    const std::string finishing = ListJournals(os::JournalFolder()).back();
    const std::optional<Journal> own = ReadJournal(finishing);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->entries.size(), 9U);
    EXPECT_EQ(Cli({"undo", "--no-journal"}).status, 2);
    const CliRun redo = Cli({"undo", finishing});
    EXPECT_EQ(redo.status, 0) << redo.err;
    EXPECT_EQ(tree.Changed(), 9U);
}

// After an undo a plain undo finds nothing more to do: undoing the undo takes its journal,
// named. The listing names the restore each undo belongs to.
TEST(CliJournalRules, UndoingAnUndoTakesItsJournalNamed) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree tree(dir, 8);
    ASSERT_EQ(Cli({"restore", "-r", dir / "mail"}).status, 0);
    ASSERT_EQ(Cli({"undo"}).status, 0);
    const CliRun again = Cli({"undo"});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(tree.Changed(), 0U);

    const std::vector<std::string> journals = ListJournals(JournalsOf(dir));
    ASSERT_EQ(journals.size(), 2U);
    const std::string restoreName = journals[0].substr(journals[0].find_last_of("/\\") + 1);
    const CliRun listing = Cli({"journals"});
    std::istringstream lines(listing.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 2U) << listing.out;
    EXPECT_TRUE(Contains(all[1], "undo ")) << all[1];
    EXPECT_TRUE(Contains(all[1], "zu " + restoreName)) << all[1];

    EXPECT_EQ(Cli({"undo", journals[1]}).status, 0);
    EXPECT_EQ(tree.Changed(), 6U);
}

// The local date `days` days from now, "YYYY-MM-DD".
std::string LocalDate(int days) {
    const std::time_t then = std::time(nullptr) + days * 86'400;
    std::tm local{};
#ifdef _WIN32
    (void)::localtime_s(&local, &then);
#else
    (void)::localtime_r(&then, &local);
#endif
    char text[16];
    (void)std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// A restore not yet undone stays however many journals follow it: a plain undo still
// gives its files their times back. Undone journals and undo journals beyond the newest
// are removed; open ones only on request, each named.
TEST(CliJournalRules, ARestoreNotUndoneIsNeverRemovedOnItsOwn) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const Tree kept(dir, 8, "kept");
    const Tree other(dir, 4, "other");
    ASSERT_EQ(Cli({"restore", "-r", dir / "kept"}).status, 0);
    const std::string first = ListJournals(JournalsOf(dir)).at(0);
    for (std::size_t i = 0; i < kJournalsKept + 1; ++i) {
        for (std::size_t f = 0; f < other.paths.size(); ++f) {
            SetTimes(other.paths[f], other.before[f].accessed, other.before[f].modified);
        }
        ASSERT_EQ(Cli({"restore", "-r", dir / "other"}).status, 0);
        ASSERT_EQ(Cli({"undo"}).status, 0);
    }
    const std::vector<std::string> journals = ListJournals(JournalsOf(dir));
    EXPECT_EQ(journals.size(), kJournalsKept + 1);
    EXPECT_EQ(journals.at(0), first);
    const CliRun undo = Cli({"undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    kept.ExpectAsBefore();

    // On request: every journal started before the date, each named.
    SetTimes(other.paths[0], other.before[0].accessed, other.before[0].modified);
    ASSERT_EQ(Cli({"restore", "-r", dir / "other"}).status, 0);
    EXPECT_EQ(Cli({"journals", "--remove-before", "2000-13-01"}).status, 2);
    const std::vector<std::string> before = ListJournals(JournalsOf(dir));
    const CliRun none = Cli({"journals", "--remove-before", LocalDate(-2)});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(ListJournals(JournalsOf(dir)), before);
    const CliRun removed = Cli({"journals", "--remove-before", LocalDate(2)});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_TRUE(ListJournals(JournalsOf(dir)).empty());
    for (const std::string& journal : before) {
        EXPECT_TRUE(Contains(removed.out, "Entfernt: " + journal)) << removed.out;
    }
}

}  // namespace
}  // namespace solvane::testing
