// Paths that name no readable mail file, handed straight to the engine and the file-date
// calls as a hand-edited file list would: none may block, read, or change anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "engine/HeaderExcerpt.h"
#include "files/FileModDate.h"
#include "passes/Passes.h"
#include "tests/robustness/FileFingerprint.h"
#include "tests/support/MailFiles.h"
#include "tests/support/TempDir.h"

namespace solvane {
namespace {

using testing::TempDir;

constexpr std::string_view kMail =
    "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\nSubject: Test\r\n\r\nText\r\n";
constexpr DateTimeValue kSomeDate = 38'426.5;  // 2005-03-15 12:00

void Require(bool ok, const char* what) {
    if (!ok) FAIL() << what << ": " << std::strerror(errno);
}

std::string MakeFifo(const TempDir& dir) {
    const std::string path = dir / "fifo.eml";
    Require(::mkfifo(path.c_str(), 0644) == 0, "mkfifo");
    return path;
}

std::string MakeSocket(const TempDir& dir) {
    const std::string path = dir / "socket.eml";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    Require(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0, "bind");
    ::close(fd);
    return path;
}

std::string MakeLink(const TempDir& dir, const char* target, const char* name) {
    const std::string path = dir / name;
    Require(::symlink(target, path.c_str()) == 0, "symlink");
    return path;
}

struct HostilePath {
    const char* what;
    std::function<std::string(const TempDir&)> make;
};

const std::vector<HostilePath> kHostilePaths = {
    {"FIFO without a writer", MakeFifo},
    {"socket", MakeSocket},
    {"dangling link", [](const TempDir& d) { return MakeLink(d, "gone.eml", "dangling.eml"); }},
    {"link to a FIFO",
     [](const TempDir& d) {
         MakeFifo(d);
         return MakeLink(d, "fifo.eml", "link.eml");
     }},
    {"folder named like a mail", [](const TempDir& d) { return d.MakeFolder("folder.eml"); }},
    {"path through a file",
     [](const TempDir& d) { return d.Write("mail.eml", kMail) + "/inner.eml"; }},
    {"missing folder", [](const TempDir& d) { return d / "gone/mail.eml"; }},
    {"character device", [](const TempDir&) { return std::string("/dev/zero"); }},
    {"empty path", [](const TempDir&) { return std::string(); }},
};

TEST(HostilePathTest, NoCallReadsBlocksOrChangesWhatIsNoMailFile) {
    for (const HostilePath& hostile : kHostilePaths) {
        SCOPED_TRACE(hostile.what);
        const TempDir dir;
        const std::string path = hostile.make(dir);
        const std::u16string wide = WidenName(path);
        struct stat before {};
        const bool exists = ::lstat(path.c_str(), &before) == 0;

        EXPECT_EQ(testing::ExcerptAt(wide), u"");
        EXPECT_EQ(testing::FileModDateAt(wide), 0.0);
        EXPECT_FALSE(testing::SetFileModDateAt(wide, kSomeDate));
        const MailFileReport report = DescribeMailFile(wide);
        EXPECT_EQ(report.fileDate, 0.0);
        EXPECT_FALSE(report.sendDate.has_value());

        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after) == 0, exists);
        if (!exists) continue;
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// A FIFO that holds a mail would deliver it to a reader, and take it away from the program
// that waits for it: the engine must not read it at all.
TEST(HostilePathTest, FifoHoldingAMailIsNeitherReadNorDrained) {
    const TempDir dir;
    const std::string path = MakeFifo(dir);
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kMail.data(), kMail.size()), static_cast<ssize_t>(kMail.size()));

    EXPECT_EQ(testing::ExcerptAt(WidenName(path)), u"");
    EXPECT_FALSE(DescribeMailFile(WidenName(path)).sendDate.has_value());

    std::string drained(kMail.size() + 1, '\0');
    const ssize_t got = ::read(fd, drained.data(), drained.size());
    ::close(fd);
    ASSERT_GE(got, 0);
    drained.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(drained, kMail);
}

// Only the first 5000 bytes count: a sparse file of 2 GiB whose mail start is followed by a
// hole yields that start, and is neither read further nor changed by a date setting.
TEST(HostilePathTest, SparseGiantFileYieldsItsMailStartOnly) {
    const TempDir dir;
    const std::string path = dir.Write("giant.eml", kMail);
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} * 1024 * 1024 * 1024), 0);
    const testing::ContentFingerprint before = testing::FingerprintOf(path);

    EXPECT_EQ(testing::ExcerptAt(WidenName(path)), testing::DecodeWindows1252(kMail));
    EXPECT_TRUE(testing::SetFileModDateAt(WidenName(path), kSomeDate));
    EXPECT_EQ(testing::FingerprintOf(path), before);
}

}  // namespace
}  // namespace solvane
