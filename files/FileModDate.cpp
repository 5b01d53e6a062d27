#include "files/FileModDate.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "os/File.h"
#include "os/Time.h"

namespace solvane {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kMsPerDay = 86'400'000;
// Beyond about 29 million years a double no longer holds whole milliseconds; no date we
// could set lies anywhere near, so larger values (and NaN, infinity) pack to 0 at once.
constexpr double kMaxAbsDays = 1e10;

constexpr int kFirstPackedYear = 1980;
constexpr int kLastSettableYear = 2099;  // the packing for setting stops here, not at 2107

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

PackedFileDate Pack(const CivilDateTime& t) {
    return static_cast<PackedFileDate>(t.year - kFirstPackedYear) << 25 |
           static_cast<PackedFileDate>(t.month) << 21 | static_cast<PackedFileDate>(t.day) << 16 |
           static_cast<PackedFileDate>(t.hour) << 11 | static_cast<PackedFileDate>(t.minute) << 5 |
           static_cast<PackedFileDate>(t.second / 2);
}

// Local seconds since 1970 of the packed value's moment; the caller has checked it is valid.
std::int64_t LocalSecondsOf(const CivilDateTime& t) {
    const std::int64_t days = DaysFromCivil(t.year, t.month, t.day) - kDaysTo1970;
    return days * kSecondsPerDay + (t.hour * 60LL + t.minute) * 60 + t.second;
}

// Adds without overflow; a file time near the ends of the 64-bit range stays there.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > kMax - b) return kMax;
    if (b < 0 && a < kMin - b) return kMin;
    return a + b;
}

// The packed form a file's local time gets when it is read, the time cut to the even second
// below; 0 when the year lies outside 1980-2107.
PackedFileDate PackForReading(std::int64_t evenLocalSeconds) {
    const std::int64_t day = FloorDiv(evenLocalSeconds, kSecondsPerDay);
    const std::int64_t secondOfDay = evenLocalSeconds - day * kSecondsPerDay;
    static const std::int64_t kFirstDay = DaysFromCivil(1980, 1, 1) - kDaysTo1970;
    static const std::int64_t kEndDay = DaysFromCivil(2108, 1, 1) - kDaysTo1970;
    if (day < kFirstDay || day >= kEndDay) return 0;
    CivilDateTime t;
    CivilFromDays(day + kDaysTo1970, t.year, t.month, t.day);
    t.hour = static_cast<int>(secondOfDay / 3600);
    t.minute = static_cast<int>(secondOfDay / 60 % 60);
    t.second = static_cast<int>(secondOfDay % 60);
    return Pack(t);
}

}  // namespace

PackedFileDate PackForSetting(DateTimeValue date) {
    if (!std::isfinite(date) || std::fabs(date) > kMaxAbsDays) return 0;
    // The value counts linearly from day 0 only from 1899-12-30 on; earlier dates are long
    // before 1980 and pack to 0 whichever way they are read.
    const auto ms =
        static_cast<std::int64_t>(std::nearbyint(date * static_cast<double>(kMsPerDay)));
    const std::int64_t days = FloorDiv(ms, kMsPerDay);
    const std::int64_t msOfDay = ms - days * kMsPerDay;
    CivilDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    if (t.year < kFirstPackedYear || t.year > kLastSettableYear) return 0;
    t.hour = static_cast<int>(msOfDay / 3'600'000);
    t.minute = static_cast<int>(msOfDay / 60'000 % 60);
    t.second = static_cast<int>(msOfDay % 60'000 / 1000);
    return Pack(t);
}

std::optional<CivilDateTime> UnpackFileDate(PackedFileDate packed) {
    CivilDateTime t;
    t.year = kFirstPackedYear + static_cast<int>(packed >> 25);
    t.month = static_cast<int>(packed >> 21 & 0x0F);
    t.day = static_cast<int>(packed >> 16 & 0x1F);
    t.hour = static_cast<int>(packed >> 11 & 0x1F);
    t.minute = static_cast<int>(packed >> 5 & 0x3F);
    t.second = static_cast<int>(packed & 0x1F) * 2;
    const bool valid = t.month >= 1 && t.month <= 12 && t.day >= 1 &&
                       t.day <= DaysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59 &&
                       t.second <= 58;
    if (!valid) return std::nullopt;
    return t;
}

DateTimeValue GetFileModDate(const os::File& file) {
    return FileModDateOf(file.LastWrite());
}

DateTimeValue FileModDateOf(const std::optional<os::UtcTime>& stored) {
    if (!stored) return 0;
    const std::int64_t local = SaturatingAdd(stored->seconds, os::CurrentUtcOffsetSeconds());
    // The nanoseconds never reach an even second, so dropping them and then an odd second
    // cuts the time to the even second below.
    const std::int64_t even = local - (local & 1);
    const PackedFileDate packed = PackForReading(even);
    const std::optional<CivilDateTime> unpacked = UnpackFileDate(packed);
    // Outside the packed range the time is shown as it is (at the same 2-second
    // resolution), so a file with a bogus date still shows up as differing and can be set.
    if (!unpacked) return ValueOfLocalSeconds(even);
    return EncodeDateTime(*unpacked);
}

std::optional<os::UtcTime> LastWriteForSetting(DateTimeValue date) {
    const std::optional<CivilDateTime> local = UnpackFileDate(PackForSetting(date));
    if (!local) return std::nullopt;  // the date has no packed form: the file stays as it is
    return os::UtcTime{LocalSecondsOf(*local) - os::CurrentUtcOffsetSeconds(), 0};
}

os::SetResult SetFileModDate(const os::ChosenFolder& folder, const os::File& file,
                             const std::string& path, DateTimeValue date) {
    const std::optional<os::UtcTime> time = LastWriteForSetting(date);
    if (!time) return os::SetResult::NoPackedForm;
    return folder.SetLastWrite(file, path, *time);
}

}  // namespace solvane
