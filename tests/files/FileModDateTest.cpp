// Reading and setting modification dates on real files. The tests run in the fixed zone
// CET-1 (UTC+1, no daylight saving time) unless a test sets another one for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "base/Text.h"
#include "files/FileModDate.h"
#include "os/Time.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MailFiles.h"
#include "tests/support/TempDir.h"

namespace solvane {
namespace {

using testing::At;
using testing::FileModDateAt;
using testing::SetFileModDateAt;
using testing::TempDir;

constexpr double kMsPerDay = 86'400'000.0;

DateTimeValue V(const CivilDateTime& t) {
    return EncodeDateTime(t);
}

std::u16string Wide(const std::string& path) {
    return WidenName(path);
}

// Seconds since 1970 of a date and time read as UTC.
std::int64_t SecondsAsUtc(const CivilDateTime& t) {
    return (DaysFromCivil(t.year, t.month, t.day) - 25'569) * 86'400 +
           (t.hour * 60LL + t.minute) * 60 + t.second;
}

std::string Describe(const CivilDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TEST(PackForSetting, PacksRoundsAndRefusesOutOfRange) {
    struct Case {
        const char* what;
        DateTimeValue date;
        PackedFileDate packed;
    };
    const double nearlyOneMsBefore = 0.4 / kMsPerDay;
    const std::vector<Case> cases = {
        {"odd second becomes the even one below", V(At(2005, 3, 15, 10, 20, 31)), 0x326F528F},
        {"0.4 ms before a second rounds up to it first",
         V(At(2005, 3, 15, 10, 20, 32)) - nearlyOneMsBefore, 0x326F5290},
        {"milliseconds are dropped, not rounded", V(At(2005, 3, 15, 10, 20, 33, 999)), 0x326F5290},
        {"leap day", V(At(2004, 2, 29, 12, 0, 0)), 0x305D6000},
        {"first packed moment", V(At(1980, 1, 1, 0, 0, 0)), 0x00210000},
        {"rounding carries into 1980", V(At(1980, 1, 1, 0, 0, 0)) - nearlyOneMsBefore, 0x00210000},
        {"last settable second keeps second 58", V(At(2099, 12, 31, 23, 59, 59)), 0xEF9FBF7D},
        {"1979", V(At(1979, 12, 31, 23, 59, 59)), 0},
        {"2100", V(At(2100, 1, 1, 0, 0, 0)), 0},
        {"rounding carries into 2100", V(At(2100, 1, 1, 0, 0, 0)) - nearlyOneMsBefore, 0},
        {"2107 is packable but not settable", V(At(2107, 6, 1, 0, 0, 0)), 0},
        {"day 0", 0.0, 0},
        {"negative", -400.25, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), 0},
        {"huge", 1e300, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackForSetting(c.date), c.packed) << c.what;
    }
}

TEST(UnpackFileDate, ReadsFieldsAndRejectsInvalidValues) {
    struct Case {
        PackedFileDate packed;
        std::optional<CivilDateTime> expected;
    };
    const auto field = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi,
                          unsigned s2) {
        return static_cast<PackedFileDate>(y << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s2);
    };
    const std::vector<Case> cases = {
        {0x326F528F, At(2005, 3, 15, 10, 20, 30)},
        {0xEF9FBF7D, At(2099, 12, 31, 23, 59, 58)},
        {0xFF9FBF7D, At(2107, 12, 31, 23, 59, 58)},
        {0x00210000, At(1980, 1, 1, 0, 0, 0)},
        {0, std::nullopt},
        {field(0, 13, 1, 0, 0, 0), std::nullopt},
        {field(0, 1, 0, 0, 0, 0), std::nullopt},
        {field(21, 2, 30, 0, 0, 0), std::nullopt},  // 2001-02-30
        {field(21, 2, 29, 0, 0, 0), std::nullopt},  // 2001 is no leap year
        {field(20, 2, 29, 0, 0, 0), At(2000, 2, 29, 0, 0, 0)},
        {field(0, 1, 1, 24, 0, 0), std::nullopt},
        {field(0, 1, 1, 0, 60, 0), std::nullopt},
        {field(0, 1, 1, 0, 0, 30), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CivilDateTime> t = UnpackFileDate(c.packed);
        ASSERT_EQ(t.has_value(), c.expected.has_value()) << std::hex << c.packed;
        if (!t) continue;
        EXPECT_EQ(Describe(*t), Describe(*c.expected)) << std::hex << c.packed;
    }
}

TEST(GetFileModDate, ReadsLocalTimeAtTwoSecondResolution) {
    struct Case {
        CivilDateTime stored;
        CivilDateTime read;
    };
    const std::vector<Case> cases = {
        {At(2008, 3, 5, 14, 7, 32), At(2008, 3, 5, 14, 7, 32)},
        {At(2008, 3, 5, 14, 7, 33, 999), At(2008, 3, 5, 14, 7, 32)},
        {At(1980, 1, 1, 0, 0, 1), At(1980, 1, 1, 0, 0, 0)},
        {At(2107, 12, 31, 23, 59, 59), At(2107, 12, 31, 23, 59, 58)},
        // Outside the packed range: the time itself, cut to the even second below.
        {At(1979, 12, 31, 23, 59, 59), At(1979, 12, 31, 23, 59, 58)},
        {At(1975, 6, 1, 12, 0, 1), At(1975, 6, 1, 12, 0, 0)},
        {At(2150, 6, 1, 12, 0, 1, 500), At(2150, 6, 1, 12, 0, 0)},
    };
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "Date: x\r\n");
    for (const Case& c : cases) {
        testing::SetLocalMTime(file, c.stored);
        EXPECT_DOUBLE_EQ(FileModDateAt(Wide(file)), V(c.read)) << Describe(c.stored);
    }
    // The worked example: 2008-03-05 14:07:32 local.
    testing::SetLocalMTime(file, At(2008, 3, 5, 14, 7, 32));
    EXPECT_DOUBLE_EQ(FileModDateAt(Wide(file)), 39'512 + (14 * 3600 + 7 * 60 + 32) / 86'400.0);
}

// "real.eml" + NUL + "junk" must not be taken for real.eml.
std::string WithNul(const std::string& path) {
    return path + std::string("\0junk", 5);
}

// The paths below `dir` that name no regular file: missing, empty, a folder, and where the
// system has them (not on Windows) a FIFO and a dangling link.
std::vector<std::string> NoRegularFiles(const TempDir& dir, const std::string& real) {
    dir.MakeFolder("folder.eml");
    std::vector<std::string> paths = {dir / "missing.eml", std::string(), dir / "folder.eml",
                                      dir / "no/such.eml", WithNul(real)};
    if (testing::CanMakeFifos()) {
        testing::MakeFifo(dir / "pipe.eml");
        testing::MakeLink(dir / "gone.eml", dir / "dangling.eml");
        paths.push_back(dir / "pipe.eml");
        paths.push_back(dir / "dangling.eml");
    }
    return paths;
}

TEST(GetFileModDate, YieldsZeroWhenNoRegularFileIsFound) {
    const TempDir dir;
    const std::string real = dir.Write("real.eml", "x");
    for (const std::string& path : NoRegularFiles(dir, real)) {
        EXPECT_EQ(FileModDateAt(Wide(path)), 0.0) << path;
    }
}

TEST(GetFileModDate, ReadsThroughALinkAndTakesWildcardsLiterally) {
    const TempDir dir;
    const std::string file = dir.Write("a.eml", "x");
    dir.Write("b.eml", "x");
    testing::SetLocalMTime(file, At(2010, 1, 2, 3, 4, 6));
    testing::SetLocalMTime(dir / "b.eml", At(2011, 1, 1, 0, 0, 0));
    if (testing::CanMakeLinks()) {
        testing::MakeLink(file, dir / "link.eml");
        EXPECT_DOUBLE_EQ(FileModDateAt(Wide(dir / "link.eml")), V(At(2010, 1, 2, 3, 4, 6)));
    }
    // A path is looked up exactly as it stands: '?' and '*' match nothing but themselves.
    EXPECT_EQ(FileModDateAt(Wide(dir / "?.eml")), 0.0);
    EXPECT_EQ(FileModDateAt(Wide(dir / "*")), 0.0);
}

TEST(SetFileModDate, StoresThePackedDateAndReadsItBack) {
    struct Case {
        DateTimeValue date;
        CivilDateTime stored;
    };
    const std::vector<Case> cases = {
        {V(At(2005, 3, 15, 10, 20, 31)), At(2005, 3, 15, 10, 20, 30)},
        {V(At(2005, 3, 15, 10, 20, 32)) - 0.4 / kMsPerDay, At(2005, 3, 15, 10, 20, 32)},
        {V(At(2099, 12, 31, 23, 59, 59)), At(2099, 12, 31, 23, 59, 58)},
        {V(At(1980, 1, 1, 0, 0, 0)), At(1980, 1, 1, 0, 0, 0)},
    };
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "x");
    for (const Case& c : cases) {
        testing::SetLocalMTime(file, At(2020, 1, 1, 0, 0, 1, 250));
        ASSERT_TRUE(SetFileModDateAt(Wide(file), c.date)) << Describe(c.stored);
        const timespec modified = testing::StatTimes(file).modified;
        EXPECT_EQ(modified.tv_sec, SecondsAsUtc(c.stored) - 3600) << Describe(c.stored);
        EXPECT_EQ(modified.tv_nsec, 0);
        EXPECT_DOUBLE_EQ(FileModDateAt(Wide(file)), V(c.stored)) << Describe(c.stored);
    }
    // Setting 10:20:31 reads back as 10:20:30, so a second restore finds no difference.
    ASSERT_TRUE(SetFileModDateAt(Wide(file), V(At(2005, 3, 15, 10, 20, 31))));
    EXPECT_NEAR(FileModDateAt(Wide(file)), 38'426.430902, 1e-6);
}

TEST(SetFileModDate, RefusesDatesWithoutPackedFormAndLeavesTheFile) {
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "x");
    testing::SetLocalMTime(file, At(2020, 1, 1, 0, 0, 1, 250));
    const timespec before = testing::StatTimes(file).modified;
    for (const DateTimeValue date :
         {V(At(1979, 12, 31, 23, 59, 59)), V(At(2100, 1, 1, 0, 0, 0)), V(At(2107, 1, 1, 0, 0, 0)),
          0.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(SetFileModDateAt(Wide(file), date)) << date;
        EXPECT_TRUE(SameTime(testing::StatTimes(file).modified, before)) << date;
    }
}

TEST(SetFileModDate, FailsOnEverythingButAWritableRegularFile) {
    const TempDir dir;
    const std::string real = dir.Write("real.eml", "x");
    testing::SetLocalMTime(real, At(2020, 1, 1, 0, 0, 0));
    const DateTimeValue date = V(At(2005, 3, 15, 10, 20, 30));
    // The FIFO has no reader: an open that waited for one would hang here.
    for (const std::string& path : NoRegularFiles(dir, real)) {
        EXPECT_FALSE(SetFileModDateAt(Wide(path), date)) << path;
    }
    EXPECT_EQ(testing::StatTimes(real).modified.tv_sec,
              SecondsAsUtc(At(2020, 1, 1, 0, 0, 0)) - 3600);
}

TEST(SetFileModDate, ReadOnlyMeansNoWriteBitForAnybody) {
    // Windows' read-only attribute has its own cases in tests/os/OsWin32Test.cpp.
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits";
#endif
    struct Case {
        mode_t mode;
        bool sets;
    };
    // Modes whose answer is the same for the owner and for root, so the test means the same
    // in CI (root) as on a developer's machine.
    const std::vector<Case> cases = {
        {0444, false}, {0555, false}, {0400, false}, {0000, false},
        {0644, true},  {0600, true},  {0620, true},
    };
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "x");
    for (const Case& c : cases) {
        testing::ChangeMode(file, 0644);
        testing::SetLocalMTime(file, At(2020, 1, 1, 0, 0, 0));
        testing::ChangeMode(file, c.mode);
        EXPECT_EQ(SetFileModDateAt(Wide(file), V(At(2005, 3, 15, 10, 20, 30))), c.sets)
            << std::oct << c.mode;
        const std::int64_t expected = c.sets ? SecondsAsUtc(At(2005, 3, 15, 10, 20, 30)) - 3600
                                             : SecondsAsUtc(At(2020, 1, 1, 0, 0, 0)) - 3600;
        EXPECT_EQ(testing::StatTimes(file).modified.tv_sec, expected) << std::oct << c.mode;
        EXPECT_EQ(testing::ModeOf(file), c.mode);
    }
}

TEST(SetFileModDate, ChangesNothingButTheLastWriteTime) {
    const TempDir dir;
    const std::string content = "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nbody\r\n";
    const std::string file = dir.Write("mail.eml", content);
    testing::ChangeMode(file, 0640);
    const mode_t mode = testing::ModeOf(file);  // Windows keeps only "writable": 0666
    // A fixed access time, so that any touch of it shows (in whole microseconds, which
    // every system here keeps: Wine sets times through the microseconds of utimes).
    const timespec accessed = {1'000'000'000, 123'000};
    testing::SetTimes(file, accessed, {1'100'000'000, 0});

    ASSERT_TRUE(SetFileModDateAt(Wide(file), V(At(2005, 3, 15, 10, 20, 30))));

    const testing::FileTimes after = testing::StatTimes(file);
    EXPECT_TRUE(SameTime(after.accessed, accessed));
    EXPECT_EQ(after.modified.tv_sec, SecondsAsUtc(At(2005, 3, 15, 10, 20, 30)) - 3600);
    EXPECT_EQ(testing::ReadAll(file), content);
    EXPECT_EQ(testing::ModeOf(file), mode);
}

TEST(SetFileModDate, SetsTheFileALinkLeadsTo) {
    if (!testing::CanMakeLinks()) GTEST_SKIP() << "no symbolic links on this system";
    const TempDir dir;
    const std::string file = dir.Write("real.eml", "x");
    testing::MakeLink(file, dir / "link.eml");
    ASSERT_TRUE(SetFileModDateAt(Wide(dir / "link.eml"), V(At(2006, 7, 8, 9, 10, 12))));
    EXPECT_EQ(testing::StatTimes(file).modified.tv_sec,
              SecondsAsUtc(At(2006, 7, 8, 9, 10, 12)) - 3600);
}

TEST(SetFileModDate, WorksOnANameThatIsNotUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16, so every one has a UTF-8 form";
#endif
    const TempDir dir;
    const std::string file = dir.Write("caf\xE9.eml", "x");
    const std::u16string wide = Wide(file);
    ASSERT_NE(wide.find(u'\xDCE9'), std::u16string::npos);
    ASSERT_TRUE(SetFileModDateAt(wide, V(At(2006, 7, 8, 9, 10, 12))));
    EXPECT_DOUBLE_EQ(FileModDateAt(wide), V(At(2006, 7, 8, 9, 10, 12)));
}

// A Windows process can't give itself a time zone of its own: the offset the system
// converts with is the machine's (Wine takes it from TZ when it starts). So the zone tests
// that change zones while they run are POSIX's; under Wine every test runs at UTC+1.
#ifndef _WIN32
std::int64_t OffsetAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

// Both directions convert with the offset in force now, not the one at the stored date:
// a zone at UTC+2 all year but for a few days around `day`, when it is at UTC+1. The day
// lies half a year from today, and the stored date falls on it.
#endif

TEST(FileModDateZone, ConvertsWithTheOffsetInForceNow) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows process can't change its own time zone";
#else
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    const int day = std::clamp((today.tm_yday + 182) % 365, 10, 350);
    const testing::ScopedTimeZone zone("AAA-1BBB-2," + std::to_string(day + 2) + "/0," +
                                       std::to_string(day - 2) + "/0");
    CivilDateTime stored = At(2010, 1, 1, 12, 0, 0);
    CivilFromDays(DaysFromCivil(2010, 1, 1) + day, stored.year, stored.month, stored.day);
    ASSERT_EQ(os::CurrentUtcOffsetSeconds(), 7200);
    ASSERT_EQ(OffsetAt(static_cast<std::time_t>(SecondsAsUtc(stored))), 3600);

    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "x");
    ASSERT_TRUE(SetFileModDateAt(Wide(file), V(stored)));
    EXPECT_EQ(testing::StatTimes(file).modified.tv_sec, SecondsAsUtc(stored) - 7200);
    EXPECT_DOUBLE_EQ(FileModDateAt(Wide(file)), V(stored));
#endif
}

TEST(FileModDateZone, AChangeOfOffsetShiftsTheDateRead) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows process can't change its own time zone";
#else
    const TempDir dir;
    const std::string file = dir.Write("mail.eml", "x");
    const DateTimeValue date = V(At(2005, 3, 15, 10, 20, 30));
    {
        const testing::ScopedTimeZone winter("CET-1");
        ASSERT_TRUE(SetFileModDateAt(Wide(file), date));
    }
    const testing::ScopedTimeZone summer("CEST-2");
    EXPECT_DOUBLE_EQ(FileModDateAt(Wide(file)), V(At(2005, 3, 15, 11, 20, 30)));
#endif
}

TEST(FileModDateZone, TheTestsRunAtUtcPlusOne) {
    // What every expected time here rests on; under Wine it shows that the offset comes
    // from the zone the process was started in.
    EXPECT_EQ(os::CurrentUtcOffsetSeconds(), 3600);
}

}  // namespace
}  // namespace solvane
