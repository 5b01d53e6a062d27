// The report of check and restore takes the place of what stands under its name only once
// the pass is done: written to a new file beside it and renamed over the name. A link there
// is replaced, never followed; a mail with a second name there keeps its content; anything
// but a file there (a FIFO, a device, a folder) is refused before anything changes; and a
// pass that doesn't run leaves an old report as it was.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/Fixtures.h"
#include "tests/support/JournalFolder.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

const CivilDateTime kLater = HoursAfter(kMailDate, 72);
constexpr std::string_view kHeader = "path,strategy,mail_date,file_date,days,verdict,reason\r\n";

// The names in `folder`, sorted: what a run left behind beside the report.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A mail with a second name at the report's place: the report takes the name, the mail
// keeps its content under its own (a file opened and emptied there would have lost it).
TEST(CliReport, AMailWithASecondNameThereKeepsItsContent) {
    const TempDir dir;
    const JournalsIn home(dir / "state");
    const std::string mail = WriteSampleMail(dir, "mail/a.eml", SampleKind::Date, kLater);
    const std::string content = ReadAll(mail);
    const std::string report = dir / "out/report.csv";
    (void)dir.MakeFolder("out");
    std::error_code error;
    std::filesystem::create_hard_link(PathOf(mail), PathOf(report), error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();
    for (const char* command : {"check", "restore"}) {
        const CliRun run = Cli({command, "--report", report, dir / "mail"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadAll(mail), content) << command;
        EXPECT_TRUE(ReadAll(report).starts_with(kHeader)) << command;
        EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"report.csv"}) << command;
    }
}

// When the journal can't start, the restore changes nothing, and neither does its report:
// the old one stays as it was, byte for byte, and nothing is left beside it.
TEST(CliReport, APassThatDoesNotRunLeavesAnOldReportAsItWas) {
    const TempDir dir;
    const JournalsIn home(dir.Write("state", ""));  // a file where the journals' folder goes
    const std::string mail = WriteSampleMail(dir, "mail/a.eml", SampleKind::Date, kLater);
    const std::string report = dir.Write("out/report.csv", "the report of yesterday\r\n");
    const CliRun run = Cli({"restore", "--report", report, dir / "mail"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Es wurde keine Datei geändert."), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(report), "the report of yesterday\r\n");
    EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"report.csv"});
    EXPECT_EQ(ModifiedSeconds(mail), LocalSeconds(kLater));
}

#ifndef _WIN32

// What stands under the report's name: a link to a mail, a link to a FIFO and a dangling
// link are replaced by the report; a FIFO, a device, a folder and a mail's name are refused
// before the restore sets anything.
TEST(CliReport, ALinkIsReplacedAndAnythingButAFileIsRefused) {
    struct Case {
        const char* what;
        int status;
    };
    const std::vector<Case> cases = {
        {"link to a mail", 0}, {"link to a FIFO", 0}, {"dangling link", 0}, {"FIFO", 2},
        {"device", 2},         {"folder", 2},         {"mail's name", 2},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const JournalsIn home(dir / "state");
        const std::string mail = WriteSampleMail(dir, "mail/a.eml", SampleKind::Date, kLater);
        const std::string content = ReadAll(mail);
        const std::string what = c.what;
        std::string report = dir / "out/report.csv";
        (void)dir.MakeFolder("out");
        if (what == "link to a mail") MakeLink(mail, report);
        if (what == "link to a FIFO") {
            MakeFifo(dir / "fifo");
            MakeLink(dir / "fifo", report);
        }
        if (what == "dangling link") MakeLink(dir / "nothing", report);
        if (what == "FIFO") MakeFifo(report);
        if (what == "device") report = "/dev/null";
        if (what == "folder") report = dir.MakeFolder("out/report.csv");
        if (what == "mail's name") report = dir / "out/report.eml";
        const CliRun run = Cli({"restore", "--report", report, dir / "mail"});
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        EXPECT_EQ(ReadAll(mail), content) << what;
        if (c.status == 0) {
            struct stat st {};
            ASSERT_EQ(::lstat(report.c_str(), &st), 0) << what;
            ASSERT_TRUE(S_ISREG(st.st_mode)) << what;  // never read a FIFO: it would wait
            EXPECT_EQ(st.st_mode & 0777, 0600U) << what;
            EXPECT_TRUE(ReadAll(report).starts_with(kHeader)) << what;
            EXPECT_EQ(ModifiedSeconds(mail), LocalSeconds(kMailDate)) << what;
            EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"report.csv"}) << what;
        } else {
            EXPECT_NE(run.err.find(report), std::string::npos) << what << ": " << run.err;
            EXPECT_EQ(ModifiedSeconds(mail), LocalSeconds(kLater)) << what;
            EXPECT_FALSE(std::filesystem::exists(PathOf(dir / "state/solvane"))) << what;
        }
    }
    // The FIFO is still one, untouched.
    const TempDir dir;
    MakeFifo(dir / "fifo");
    (void)WriteSampleMail(dir, "mail/a.eml", SampleKind::Date, kLater);
    EXPECT_EQ(Cli({"check", "--report", dir / "fifo", dir / "mail"}).status, 2);
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A user of this machine, made for one test and removed with her files afterwards.
class ThrowawayUser {
  public:
    ThrowawayUser() {
        name_ = "solvane" + std::to_string(::getpid() % 100000);
        const std::string add =
            "useradd --no-create-home --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
        if (std::system(add.c_str()) != 0) return;  // NOLINT(concurrency-mt-unsafe)
        const passwd* user = ::getpwnam(name_.c_str());
        if (user == nullptr) return;
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        made_ = true;
    }
    ~ThrowawayUser() {
        if (!made_) return;
        const std::string remove = "userdel " + name_ + " >/dev/null 2>&1";
        (void)std::system(remove.c_str());  // NOLINT(concurrency-mt-unsafe)
    }
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;
    [[nodiscard]] bool made() const { return made_; }

    // Lays a symbolic link at `link` to `target` as this user, in a child process.
    [[nodiscard]] bool Link(const std::string& target, const std::string& link) const {
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            const bool became =
                ::setgroups(0, nullptr) == 0 && ::setgid(gid_) == 0 && ::setuid(uid_) == 0;
            ::_exit(became && ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

  private:
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool made_ = false;
};

// As root, another user's link in a sticky folder that everybody may write to (as /tmp is)
// must not lead root's report into a file only root may read: the link is replaced.
TEST(CliReport, AnotherUsersLinkInASharedFolderDoesNotLeadRootsReportElsewhere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a second user";
    const ThrowawayUser her;
    if (!her.made()) GTEST_SKIP() << "useradd could not make a user";
    const TempDir dir;
    const JournalsIn home(dir / "state");
    ChangeMode(dir.path(), 0755);
    const std::string shared = dir.MakeFolder("shared");
    ChangeMode(shared, 01777);
    const std::string secret = dir.Write("secret", "only root reads this\n");
    ChangeMode(secret, 0600);
    (void)WriteSampleMail(dir, "mail/a.eml", SampleKind::Date, kLater);
    const std::string report = shared + "/report.csv";
    ASSERT_TRUE(her.Link(secret, report));

    const CliRun run = Cli({"check", "--report", report, dir / "mail"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(secret), "only root reads this\n");
    struct stat st {};
    ASSERT_EQ(::lstat(report.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0U);
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    EXPECT_TRUE(ReadAll(report).starts_with(kHeader));
}

#endif

}  // namespace
}  // namespace solvane::testing
