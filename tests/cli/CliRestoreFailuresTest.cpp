// What a restore could not set: the reasons on stderr, exit status 3, and every such file as
// it was. Files reached through links that lead out of the chosen folder are checked and
// listed, never set. The result does not depend on the number of readers, also where the
// process may open only a few files.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "tests/passes/SampleMail.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace solvane::testing {
namespace {

const CivilDateTime kLater = HoursAfter(kMailDate, 72);

// The closing words of a restore that left `reasons` (each "text: count") unset.
std::string NotSetText(int total, const std::vector<std::string>& reasons) {
    std::string text = "solvane-cli: Bei " + std::to_string(total) +
                       " EML-Dateien ließ sich das Datum nicht setzen:\n";
    for (const std::string& reason : reasons) text += "  " + reason + "\n";
    return text;
}

const std::string kReadOnly = "schreibgeschützt (Datei oder Dateisystem): 1";
const std::string kOutside = "außerhalb des gewählten Ordners: 1";

std::string RestoreLine(int n) {
    return "Bei " + std::to_string(n) + " EML-Dateien das original Mail-Sende-Datum gesetzt. \n";
}

// A writable mail, a read-only one and, where links can be made, a link to a mail outside
// the folder and a link to a folder outside it: the first is set, every other one named.
TEST(CliRestoreFailures, ReadOnlyFilesAndLinksLeadingOutAreNamedAndExitWithThree) {
    const TempDir dir;
    const std::string in = dir / "in";
    const std::string a = WriteSampleMail(dir, "in/a.eml", SampleKind::Date, kLater);
    const std::string readOnly = WriteSampleMail(dir, "in/b.eml", SampleKind::Date, kLater);
    MakeReadOnly(readOnly);
    const std::string outside = WriteSampleMail(dir, "out/c.eml", SampleKind::Date, kLater);
    const std::string deeper = WriteSampleMail(dir, "out/sub/d.eml", SampleKind::Received, kLater);
    std::vector<std::string> listed = {a, readOnly};
    std::vector<std::string> reasons = {kReadOnly};
    int notSet = 1;
    std::size_t found = 2;
    if (CanMakeLinks()) {
        MakeLink(outside, dir / "in/c-link.eml");
        MakeLink(dir / "out/sub", dir / "in/z-folder");
        listed.push_back(dir / "in/c-link.eml");
        reasons.push_back("außerhalb des gewählten Ordners: 2");
        notSet = 3;
        found = 4;  // z-folder/d.eml, dated from its Received header, is not listed
    }
    const std::string total = "EML-Dateien gesamt: " + std::to_string(found) + "\n";
    std::string results;
    for (const std::string& path : listed) results += path + "\n";

    const CliRun check = Cli({"check", "-r", in});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");

    const CliRun first = Cli({"restore", "-r", in});
    EXPECT_EQ(first.status, 3);
    EXPECT_EQ(first.out, results + total + RestoreLine(1));
    EXPECT_EQ(first.err, NotSetText(notSet, reasons));
    EXPECT_EQ(ModifiedSeconds(a), LocalSeconds(kMailDate));
    for (const std::string& kept : {readOnly, outside, deeper}) {
        EXPECT_EQ(ModifiedSeconds(kept), LocalSeconds(kLater)) << kept;
    }
    // The same again: what could not be set still differs and is named again.
    const CliRun second = Cli({"restore", "-r", in});
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(second.err, first.err);
    // The folder outside, chosen itself, is changed as any other.
    const CliRun there = Cli({"restore", "-r", dir / "out"});
    EXPECT_EQ(there.status, 0);
    EXPECT_EQ(there.err, "");
    EXPECT_EQ(ModifiedSeconds(outside), LocalSeconds(kMailDate));
}

// Names with a line break can't stand in a list of lines: they are counted on stderr, and
// the run ends as usual.
TEST(CliRestoreFailures, WhatTheCollectionLeftOutIsCounted) {
    const TempDir dir;
    const std::string ok = WriteSampleMail(dir, "ok.eml", SampleKind::Date, kLater);
    WriteSampleMail(dir,
                    "a\xE2\x80\xA8"
                    "b.eml",
                    SampleKind::Date, kLater);
    WriteSampleMail(dir, "f\xE2\x80\xA9/m.eml", SampleKind::Date, kLater);
    const CliRun run = Cli({"check", "-r", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ok + "\nEML-Dateien gesamt: 1\n"
                            "Bei: 1 EML-Dateien Unterschiede zum Mail-Sende-Datum gefunden.\n");
    EXPECT_EQ(run.err, "solvane-cli: Nicht aufgenommen: 2 Namen mit Zeilenumbruch.\n");

    const CliRun none = Cli({"restore", "-r", dir / "f\xE2\x80\xA9"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "solvane-cli: Nicht aufgenommen: 1 Name mit Zeilenumbruch.\n");
    EXPECT_EQ(none.out, "Es befinden sich keine eml-Dateien im angegebenen Ordner!\n");
}

#ifndef _WIN32

// Sets or clears the immutable flag; false where the file system or the user can't.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

TEST(CliRestoreFailures, AnImmutableFileIsReadOnly) {
    const TempDir dir;
    const std::string mail = WriteSampleMail(dir, "a.eml", SampleKind::Date, kLater);
    if (!SetImmutable(mail, true)) {
        GTEST_SKIP() << "the immutable flag needs root and a file system that keeps it";
    }
    const CliRun run = Cli({"restore", dir.path()});
    const bool cleared = SetImmutable(mail, false);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, NotSetText(1, {kReadOnly}));
    EXPECT_EQ(ModifiedSeconds(mail), LocalSeconds(kLater));
}

TEST(CliRestoreFailures, AReadOnlyMountIsReadOnly) {
    const TempDir dir;
    const std::string mount = dir.MakeFolder("mount");
    if (::mount("tmpfs", mount.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string mail = WriteSampleMail(dir, "mount/a.eml", SampleKind::Received, kLater);
    const bool readOnly = ::mount(nullptr, mount.c_str(), nullptr,
                                  MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    CliRun run{};
    if (readOnly) run = Cli({"restore", mount});
    const std::time_t date = ModifiedSeconds(mail);
    ASSERT_EQ(::umount2(mount.c_str(), MNT_DETACH), 0);
    if (!readOnly) GTEST_SKIP() << "the tmpfs could not be made read-only";
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "EML-Dateien gesamt: 1\n" + RestoreLine(0));
    EXPECT_EQ(run.err, NotSetText(1, {kReadOnly}));
    EXPECT_EQ(date, LocalSeconds(kLater));
}

// Mails of every kind in a few folders, some read-only, most dated after their mail.
void WriteTree(const TempDir& dir) {
    constexpr SampleKind kKinds[] = {SampleKind::Received, SampleKind::ReceivedFallback,
                                     SampleKind::Date, SampleKind::NoDate};
    for (int i = 0; i < 400; ++i) {
        const std::string path =
            WriteSampleMail(dir, "f" + std::to_string(i % 5) + "/m" + std::to_string(i) + ".eml",
                            kKinds[i % 4], HoursAfter(kMailDate, (i * 37) % 300 - 50));
        if (i % 13 == 0) MakeReadOnly(path);
    }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// In the child process of a death test: a restore with 256 readers after the descriptor
// limit was lowered to 64, its output and errors written to files.
int RestoreUnderLimit(const std::string& folder, const std::string& outFile,
                      const std::string& errFile) {
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 100;
    std::ostringstream out, err;
    const int status = RunCli({"restore", "-r", "-j", "256", folder}, out, err);
    std::FILE* o = std::fopen(outFile.c_str(), "w");
    std::FILE* e = std::fopen(errFile.c_str(), "w");
    if (o == nullptr || e == nullptr) return 101;
    std::fputs(out.str().c_str(), o);
    std::fputs(err.str().c_str(), e);
    std::fclose(o);
    std::fclose(e);
    return status;
}

// 256 readers in a process that may open 64 files set exactly what one reader sets: no
// file is passed over because descriptors ran out.
TEST(CliRestoreFailures, ManyReadersUnderALowDescriptorLimitSetWhatOneSets) {
    const TempDir one;
    const TempDir many;
    WriteTree(one);
    WriteTree(many);
    const CliRun alone = Cli({"restore", "-r", "-j", "1", one.path()});
    ASSERT_EQ(alone.status, 3);  // the read-only mails
    const TempDir results;
    const std::string outFile = results / "out";
    const std::string errFile = results / "err";
    GTEST_FLAG_SET(death_test_style, "fast");  // the child works on this test's trees
    EXPECT_EXIT(std::_Exit(RestoreUnderLimit(many.path(), outFile, errFile)),
                ::testing::ExitedWithCode(alone.status), "");
    EXPECT_EQ(Replaced(ReadAll(outFile), many.path(), one.path()), alone.out);
    EXPECT_EQ(ReadAll(errFile), alone.err);
    for (int i = 0; i < 400; ++i) {
        const std::string relative =
            "f" + std::to_string(i % 5) + "/m" + std::to_string(i) + ".eml";
        EXPECT_EQ(ModifiedSeconds(many / relative), ModifiedSeconds(one / relative)) << relative;
    }
}

#endif

}  // namespace
}  // namespace solvane::testing
