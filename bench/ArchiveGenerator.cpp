/*
 * Writes a tree of made-up mail files drawn from a seed, sets their dates again later, and removes
 * the tree. ForEachFile has PlanFile draw a file's place, name, dates and kind; GenerateArchive
 * then lets MailContent draw the text from a second generator and writes the file.
 * ResetArchiveDates walks the same plans without the content, so it finds the files again with no
 * list of them kept, provided it gets the same root, seed, years and mail count. The draws of a
 * file come from one sequence: adding, dropping or moving one changes what the later ones give.
 */
#include "bench/ArchiveGenerator.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

namespace solvane::bench {
namespace {

// SplitMix64: tiny, fast, and its output is fixed by its definition.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state just moves on by a constant; the shifts and multiplications scramble a copy of it.
    // Unsigned arithmetic wraps at 64 bits, which the method counts on.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A value in [0, n); the tiny bias of the modulo doesn't matter here.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // Both ends can come up. `high` must not lie below `low`: with `high` one less, Below would
    // get 0 and divide by it.
    int Between(int low, int high) {
        return low + static_cast<int>(Below(static_cast<std::size_t>(high - low + 1)));
    }
    bool Percent(std::size_t p) { return Below(100) < p; }

  private:
    std::uint64_t state_;
};

template <std::size_t N>
std::string_view Pick(Random& rng, const std::array<std::string_view, N>& items) {
    return items[rng.Below(N)];
}

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun",
                                                       "Mon", "Tue", "Wed"};  // 1970-01-01 on
// Four accounts of the same shape, so that each holds about a quarter of the mails in about
// a quarter of the folders: the window's part is measured on one of them as well.
constexpr std::array<std::string_view, 4> kAccounts = {"Privat", "B\xC3\xBCro", "Verein",
                                                       "Familie & Freunde"};
constexpr std::array<std::string_view, 8> kSubjects = {"Angebot",
                                                       "Re_ Rechnung M\xC3\xA4rz",
                                                       "Fwd_ Protokoll der Sitzung",
                                                       "Urlaubsfotos",
                                                       "Termin n\xC3\xA4"
                                                       "chste Woche",
                                                       "Bestellung 4711",
                                                       "Newsletter",
                                                       "Einladung zum Sommerfest"};
// These bytes are Latin-1, as the Content-Type field in MailContent declares, while the folders
// and subjects above are UTF-8. The literals are split because a hexadecimal escape would
// otherwise take the following "e" or "c" as one more digit.
constexpr std::array<std::string_view, 16> kWords = {"und",
                                                     "die",
                                                     "der",
                                                     "Sitzung",
                                                     "Angebot",
                                                     "Rechnung",
                                                     "bitte",
                                                     "Gr\xFC\xDF"
                                                     "e",
                                                     "Woche",
                                                     "n\xE4"
                                                     "chste",
                                                     "Termin",
                                                     "vielen",
                                                     "Dank",
                                                     "f\xFC"
                                                     "r",
                                                     "Ihre",
                                                     "Anfrage"};

// Where a mail carries its dates: Received fields with the date on a folded line of its own that
// starts with a tab, Received fields with the date on the "by" line, a Date field alone, or no
// date at all. Both Received kinds have a Date field as well.
enum class Kind { ReceivedTab, ReceivedLine, DateOnly, Undated };

struct MailDate {
    int year, month, day, hour, minute, second;
};

// Counts in years that begin in March, so that the leap day comes last and the months before it
// keep fixed offsets. 400 such years always have 146097 days. For 1970-01-01, `y` becomes 1969,
// `era` 4, `yoe` 369, `doy` 306 and `doe` 135080; 4 * 146097 + 135080 is 719468, so the result is
// 0.
std::int64_t DaysFromCivil(int y, int m, int d) {  // days since 1970-01-01
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 0 for March, 31
    // for April, 61 for May.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// `month` runs from 1 to 12, as it picks the table's entry.
int DaysIn(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::int64_t EpochOf(const MailDate& d) {
    return DaysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

// "Tue, 15 Mar 2005 10:20:30" for the epoch value `t` read as a clock time.
std::string HeaderDate(std::int64_t t) {
    // `t` must not be negative: division rounds towards zero, and a negative remainder would give
    // a wrong clock time and an index outside the weekdays. The plans start in 2003, well above
    // that.
    const std::int64_t days = t / 86400;
    const std::int64_t secs = t % 86400;
    // Civil from days (inverse of DaysFromCivil).
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365; the last term keeps day 146096, the leap
    // day that ends an era, in year 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March: 0 to 9 are March to December, 10 and 11 January and February,
    // which belong to the next calendar year. That is why `y` gets one more for them.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    char buffer[64];
    // "%s" needs text that ends in a zero. The views in both tables cover whole literals, so
    // data() gives just that.
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %d %02d:%02d:%02d",
                  kWeekdays[static_cast<std::size_t>(days % 7)].data(), static_cast<int>(d),
                  kMonths[static_cast<std::size_t>(m - 1)].data(), static_cast<int>(y),
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                  static_cast<int>(secs % 60));
    return buffer;
}

// What decides a file's place and dates; drawn first so that resetting the dates needs no
// content.
struct FilePlan {
    std::string folder;  // relative to the root, without a trailing "/"
    std::string name;
    std::int64_t mailTime = 0;  // the mail's clock time as an epoch value
    std::int64_t fileTime = 0;  // the modification date the file gets
    Kind kind = Kind::ReceivedTab;
    bool bareLf = false;
    bool otherFile = false;  // a file beside the mails that the mask must pass over
};

// Gives each file a generator of its own, so that how many numbers one file draws doesn't affect
// the next. The multiplier is odd, so different indexes never meet in the same seed; index 0 gets
// `seed` itself.
std::uint64_t FileSeed(std::uint64_t seed, std::size_t index) {
    return seed ^ (static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ULL);
}

// Out of a hundred files about 74, 6, 18 and 2 get the four kinds, in the order of the
// enumeration.
Kind DrawKind(Random& rng) {
    const std::size_t r = rng.Below(100);
    if (r < 74) return Kind::ReceivedTab;
    if (r < 80) return Kind::ReceivedLine;
    if (r < 98) return Kind::DateOnly;
    return Kind::Undated;
}

// The mail's own date, not the file's, names the folders. About 60 in 100 files go to a month's
// folder, 25 to a year's and 15 to one of six project folders within a year.
std::string FolderFor(Random& rng, const MailDate& date) {
    std::string folder(Pick(rng, kAccounts));
    const std::size_t box = rng.Below(100);
    char year[8];
    std::snprintf(year, sizeof year, "%d", date.year);
    if (box < 60) {
        char month[8];
        std::snprintf(month, sizeof month, "%02d", date.month);
        return folder + "/Posteingang/" + year + "/" + month;
    }
    if (box < 85) return folder + "/Gesendet/" + year;
    return folder + "/Archiv/" + year + "/Projekt " + std::to_string(rng.Below(6) + 1);
}

// The stamp, such as "2005-03-15 102030 ", is 18 characters long, and MailContent cuts the subject
// out of the name behind it: a change here has to be made there too. The index keeps two files of
// the same second and subject apart.
std::string NameFor(Random& rng, std::size_t index, const MailDate& d, bool otherFile) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d%02d%02d ", d.year, d.month, d.day,
                  d.hour, d.minute, d.second);
    std::string name = stamp;
    // One name in a thousand comes from an old Latin-1 system and is no valid UTF-8.
    name += rng.Below(1000) == 0 ? std::string_view(
                                       "Gr\xFC\xDF"
                                       "e")
                                 : Pick(rng, kSubjects);
    name += " #" + std::to_string(index);
    if (otherFile) {
        static constexpr std::array<std::string_view, 4> kOther = {".txt", ".eml.bak", ".emlx",
                                                                   ".pdf"};
        return name + std::string(Pick(rng, kOther));
    }
    return name + (rng.Below(100) == 0 ? ".EML" : ".eml");
}

// Depends on nothing but its arguments, so a later call gives the same plan again. `years` must be
// at least 1; with 3 the mails date from 2003 to 2005.
FilePlan PlanFile(std::uint64_t seed, std::size_t index, int years) {
    Random rng(FileSeed(seed, index));
    FilePlan plan;
    MailDate date{};
    date.year = rng.Between(2003, 2002 + years);
    date.month = rng.Between(1, 12);
    // Year and month come first, as they set the highest day: 29 for February 2004, 28 for
    // February 2005.
    date.day = rng.Between(1, DaysIn(date.year, date.month));
    date.hour = rng.Between(0, 23);
    date.minute = rng.Between(0, 59);
    date.second = rng.Between(0, 59);
    plan.mailTime = EpochOf(date);
    // Two days at least, so that the difference exceeds a threshold of 0 in every time zone.
    plan.fileTime =
        plan.mailTime + rng.Between(2, 400) * std::int64_t{86400} + rng.Between(0, 86399);
    plan.kind = DrawKind(rng);
    plan.bareLf = rng.Below(100) < 12;
    plan.otherFile = rng.Below(100) < 3;
    plan.folder = FolderFor(rng, date);
    plan.name = NameFor(rng, index, date, plan.otherFile);
    return plan;
}

std::string Address(Random& rng) {
    static constexpr std::array<std::string_view, 6> kUsers = {"anna",   "bernd", "claudia",
                                                               "dieter", "eva",   "frank"};
    static constexpr std::array<std::string_view, 4> kHosts = {"example.org", "example.net",
                                                               "example.com", "beispiel.de"};
    return std::string(Pick(rng, kUsers)) + "@" + std::string(Pick(rng, kHosts));
}

// The zone is only written behind the clock time, which isn't shifted to match it.
std::string Zone(Random& rng) {
    return rng.Percent(5) ? " -0500 (EST)" : " +0100 (CET)";
}

// The Received chain, newest hop first; the lowest hop carries the earliest date.
void AppendReceivedChain(std::string& out, Random& rng, const FilePlan& plan, std::string_view le,
                         const std::string& recipient) {
    const int hops = rng.Between(2, 4);
    // With three hops the clock times lie 74, 37 and 0 seconds after the mail's, plus up to 20
    // drawn seconds. As 20 is less than 37, a hop stays at least 17 seconds later than the one
    // below it.
    for (int hop = 0; hop < hops; ++hop) {
        // Each hop a little later than the one below it.
        const std::int64_t when = plan.mailTime + (hops - 1 - hop) * 37 + rng.Between(0, 20);
        const std::string relay = "relay" + std::to_string(rng.Below(90) + 10) + ".example.net";
        out += "Received: from " + relay + " (" + relay + " [192.0.2." +
               std::to_string(rng.Below(250) + 1) + "])";
        out += le;
        out += "\tby mx" + std::to_string(hop) + ".example.org (Postfix) with ESMTP id " +
               std::to_string(rng.Next() % 1000000000);
        // Only this form draws a zone; the other always writes "+0200".
        if (plan.kind == Kind::ReceivedTab) {
            out += le;
            out += "\tfor <" + recipient + ">; " + HeaderDate(when) + Zone(rng);
        } else {
            out += " for <" + recipient + ">; " + HeaderDate(when) + " +0200";
        }
        out += le;
    }
}

// `size` is the length of all of `out`, header included, not of the body alone. The first line end
// makes the blank line that closes the header, so `out` must already end with a complete line.
void AppendBody(std::string& out, Random& rng, std::string_view le, std::size_t size) {
    out += le;
    while (out.size() < size) {
        std::string line;
        // Lines come out 60 to 68 characters long with their last blank, as the longest word has 8
        // letters.
        while (line.size() < 60) {
            line += Pick(rng, kWords);
            line += ' ';
        }
        out += line;
        out += le;
    }
    // The loop stops at or past `size`, so the last line is cut wherever the size falls, even
    // within a word or a line end.
    out.resize(size);
}

// Signature fields until the header holds about `bytes`, each line folded by eight blanks.
void AppendSignatures(std::string& out, Random& rng, std::string_view le, std::size_t bytes) {
    // `bytes` is compared with all of `out`, so the fields written before count too. The inner
    // test ends a field early once the length is reached, which keeps the excess to about one
    // line.
    while (out.size() < bytes) {
        out += "ARC-Message-Signature: i=1; a=rsa-sha256; c=relaxed/relaxed; d=example.net;";
        for (int line = 0; line < 12 && out.size() < bytes; ++line) {
            out += le;
            out += "        b=";
            for (int word = 0; word < 8; ++word) out += std::to_string(rng.Next() % 100000000);
        }
        out += le;
    }
}

std::string MailContent(std::uint64_t seed, std::size_t index, const FilePlan& plan,
                        std::size_t headerBytes) {
    // The constant sets this generator apart from PlanFile's for the same file. The text can
    // therefore draw more or fewer numbers without moving a file or changing its dates.
    Random rng(FileSeed(seed, index) ^ 0xC0FFEEULL);
    const std::string_view le = plan.bareLf ? "\n" : "\r\n";
    const std::string recipient = Address(rng);
    const std::string sender = Address(rng);
    std::string out;
    out.reserve(8192);
    out += "Return-Path: <" + sender + ">";
    out += le;
    if (plan.kind == Kind::ReceivedTab || plan.kind == Kind::ReceivedLine) {
        AppendReceivedChain(out, rng, plan, le, recipient);
    }
    // The signatures come before the Date field, so that field starts at least `headerBytes` into
    // the file.
    if (headerBytes > 0) AppendSignatures(out, rng, le, headerBytes);
    if (plan.kind != Kind::Undated) {
        out += "Date: " + HeaderDate(plan.mailTime) + " +0100";
        out += le;
    }
    // The subject is at most 24 bytes of the name, so a long one loses its end. substr would throw
    // for a name shorter than 18 characters, which the stamp in NameFor rules out.
    const std::string lines[] = {
        "From: \"Absender\" <" + sender + ">",
        "To: <" + recipient + ">",
        "Subject: " + plan.name.substr(18, 24),
        "Message-ID: <" + std::to_string(rng.Next()) + "@example.net>",
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=ISO-8859-1",
        "Content-Transfer-Encoding: 8bit",
        "X-Mailer: Archivierer 2.1",
    };
    for (const std::string& line : lines) {
        out += line;
        out += le;
    }
    const auto size = static_cast<std::size_t>(rng.Between(1024, 8192));
    // Mails of 1 to 8 KB in all; a long header gets a body of that size behind it, as a size
    // in all would cut it off before its Date field and its end.
    AppendBody(out, rng, le, headerBytes > 0 ? out.size() + size : size);
    return out;
}

// Makes the folders from the top down, as mkdir makes one level at a time: for
// "Privat/Gesendet/2005" first "Privat", then "Privat/Gesendet", then the whole. `made` holds the
// paths already dealt with, so each is tried and counted once, also when it was there before. On
// failure errno tells the caller why.
bool MakeFolders(const std::string& root, const std::string& relative, std::set<std::string>& made,
                 ArchiveSummary& summary) {
    if (made.count(relative) != 0) return true;
    std::size_t slash = 0;
    while (slash != std::string::npos) {
        slash = relative.find('/', slash + 1);
        // At the last name `slash` is npos, so substr takes the whole path and the loop ends after
        // this round.
        const std::string part = relative.substr(0, slash);
        if (!made.insert(part).second) continue;
        if (::mkdir((root + "/" + part).c_str(), 0755) != 0 && errno != EEXIST) return false;
        ++summary.folders;
    }
    return true;
}

// The access time is set to now when a file is written and left alone when its dates are
// reset: an access time newer than the modification date keeps "relatime" mounts from
// writing the inode on the next read, which would burden the floors and the core unevenly.
bool SetTimes(int fd, const std::string& path, std::int64_t time) {
    // Without a descriptor (-1) the file is found by `path`. The zero seconds beside `access` are
    // ignored for both special values.
    const long access = fd >= 0 ? UTIME_NOW : UTIME_OMIT;
    const struct timespec times[2] = {{0, access}, {static_cast<time_t>(time), 0}};
    if (fd >= 0) return ::futimens(fd, times) == 0;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool WriteFile(const std::string& path, const std::string& content, std::int64_t time) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Everything goes out in one call; a short count is reported as a failure, not continued.
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    // The dates are set after the writing, which would otherwise move the modification date to
    // now. SetTimes and close stand before `&& ok`, so both run even when an earlier step failed.
    ok = SetTimes(fd, path, time) && ok;
    return ::close(fd) == 0 && ok;
}

// Files beside the mails add to the bytes and their own count, but not to the counts by kind or
// line end.
void Count(const FilePlan& plan, std::size_t bytes, ArchiveSummary& summary) {
    summary.bytes += bytes;
    if (plan.otherFile) {
        ++summary.otherFiles;
        return;
    }
    ++summary.mailFiles;
    summary.bareLf += plan.bareLf ? 1 : 0;
    switch (plan.kind) {
        case Kind::ReceivedTab:
            ++summary.receivedTab;
            break;
        case Kind::ReceivedLine:
            ++summary.receivedLine;
            break;
        case Kind::DateOnly:
            ++summary.dateOnly;
            break;
        case Kind::Undated:
            ++summary.undated;
            break;
    }
}

// The plan of file `index`; files beside the mails don't count towards the mail count, so
// the loops below run until `mailCount` mails have been planned.
template <typename Visit>
bool ForEachFile(const ArchiveOptions& options, Visit visit) {
    std::size_t mails = 0;
    // `index` counts all files and `mails` only the mails, so the indexes run past `mailCount` by
    // the number of other files. A higher `mailCount` keeps the same files and adds more behind
    // them.
    for (std::size_t index = 0; mails < options.mailCount; ++index) {
        const FilePlan plan = PlanFile(options.seed, index, options.years);
        if (!visit(index, plan)) return false;
        mails += plan.otherFile ? 0 : 1;
    }
    return true;
}

}  // namespace

// An existing root is accepted and files of the same name are overwritten, but nothing else in it
// is cleared. Its parent folder must exist. After a failure the files written so far stay, and
// `summary` covers them.
bool GenerateArchive(const ArchiveOptions& options, ArchiveSummary& summary, std::string& error) {
    summary = {};
    if (::mkdir(options.root.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "can't create " + options.root + ": " + std::strerror(errno);
        return false;
    }
    std::set<std::string> made;
    return ForEachFile(options, [&](std::size_t index, const FilePlan& plan) {
        if (!MakeFolders(options.root, plan.folder, made, summary)) {
            error = "can't create " + plan.folder + ": " + std::strerror(errno);
            return false;
        }
        const std::string path = options.root + "/" + plan.folder + "/" + plan.name;
        const std::string content = MailContent(options.seed, index, plan, options.headerBytes);
        if (!WriteFile(path, content, plan.fileTime)) {
            error = "can't write " + path + ": " + std::strerror(errno);
            return false;
        }
        Count(plan, content.size(), summary);
        return true;
    });
}

// Stops at the first mail it can't find. The files beside the mails are passed over and keep the
// dates they have.
bool ResetArchiveDates(const ArchiveOptions& options, std::string& error) {
    return ForEachFile(options, [&](std::size_t, const FilePlan& plan) {
        if (plan.otherFile) return true;
        const std::string path = options.root + "/" + plan.folder + "/" + plan.name;
        if (SetTimes(-1, path, plan.fileTime)) return true;
        error = "can't reset the dates of " + path + ": " + std::strerror(errno);
        return false;
    });
}

// FTW_DEPTH gives a folder after its contents, as remove takes only empty ones; FTW_PHYS removes a
// link itself rather than going where it leads. The first failure ends the walk, and a root that
// doesn't exist gives false too.
bool RemoveTree(const std::string& root) {
    const auto removeOne = [](const char* path, const struct stat*, int, struct FTW*) {
        return ::remove(path);
    };
    return ::nftw(root.c_str(), removeOne, 32, FTW_DEPTH | FTW_PHYS) == 0;
}

}  // namespace solvane::bench
