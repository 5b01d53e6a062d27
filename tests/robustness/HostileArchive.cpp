/*
 * Builds on disk a folder of awkward mail files and other entries, and describes each file in a
 * table that tests can compare results with. ArchiveRows makes the table anew on each call from
 * three sample mails and two row helpers, so a caller gets the same rows that BuildArchive wrote.
 * BuildArchive creates folders first, then links, FIFO and socket, then passes each row to
 * WriteRow, since some rows lie in those folders or behind a link. A step that fails throws, which
 * leaves the earlier entries in place.
 */
#include "tests/robustness/HostileArchive.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace solvane::testing {

// The civil date repeats the clock time of the header text, here 10:20:30; a change to one must be
// made in the other too.
const MailKind kDateMail{
    "From: a@example.org\r\nDate: Tue, 15 Mar 2005 10:20:30 +0100\r\nSubject: Test\r\n\r\n"
    "Text\r\n",
    {2005, 3, 15, 10, 20, 30, 0},
    Strategy::Date};
// There is no Date line, so the date can come only from the Received header, which is folded over
// three lines and ends in a comment after the zone.
const MailKind kReceivedMail{
    "Received: from mx.example.org\r\n\tby in.example.net with ESMTP\r\n"
    "\tfor <b@example.net>; Wed, 7 Dec 2011 08:14:52 +0100 (CET)\r\n\r\nText\r\n",
    {2011, 12, 7, 8, 14, 52, 0},
    Strategy::Received};
// Unlike in kReceivedMail, the whole Received header stands on one line.
const MailKind kFallbackMail{
    "Received: from mx by in.example.net for <b@example.net>; Thu, 3 Jun 2010 14:02:12 "
    "+0200\r\n\r\nText\r\n",
    {2010, 6, 3, 14, 2, 12, 0},
    Strategy::ReceivedFallback};

// Entries that are no mail files at all; each must come through untouched.
const std::vector<std::string> kOddEntries = {
    "fifo.eml",  "socket.eml", "dangling.eml", "link-fifo.eml", "loopA/toB",
    "loopB/toA", "sub/up",     "x.eml",        "locked",
};

namespace {

constexpr mode_t kReadOnly = 0444;
// Starting with off_t keeps the product out of int: 2,147,483,648 is one more than a 32-bit int
// can hold.
constexpr off_t kTwoGiB = off_t{2} * 1024 * 1024 * 1024;
constexpr std::time_t kOldAccessTime = 978'307'200;  // 2001-01-01: any read would renew it

// The fixed start value gives the same bytes on every call, so rows from separate ArchiveRows
// calls agree. The unsigned state wraps at 32 bits by definition.
std::string BinaryBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1'103'515'245U + 12'345U;
        // Takes the top byte because the low bits of such a generator repeat after very few steps.
        // The first state is 3,554,416,254, which gives 0xD3.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A good mail whose file date lies `offsetDays` after its mail date.
MailRow Mail(std::string path, const MailKind& kind, double offsetDays, Outcome outcome,
             mode_t mode = 0644) {
    MailRow row;
    row.path = std::move(path);
    // Only the address is kept, so the kind must outlive the row; the namespace constants do, a
    // temporary would not.
    row.kind = &kind;
    row.fileDateOffsetDays = offsetDays;
    row.outcome = outcome;
    row.mode = mode;
    return row;
}

// A file the passes find no usable date in.
MailRow Junk(std::string path, std::string content, off_t sparseSize = 0) {
    // The kind stays null, which makes WriteRow use the row's own content, and the outcome stays
    // Unchanged.
    MailRow row;
    row.path = std::move(path);
    row.content = std::move(content);
    row.sparseSize = sparseSize;
    return row;
}

void SetTimes(const std::string& path, std::time_t modified) {
    // utimensat expects the access time first and the last-write time second.
    const struct timespec times[2] = {{kOldAccessTime, 0}, {modified, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("cannot set the times of " + path);
    }
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    Check(fd >= 0, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves room for the terminating null that is copied along with the
    // path.
    Check(path.size() < sizeof address.sun_path, "socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding is what creates the entry in the folder; it stays there after the descriptor is
    // closed.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    Check(bound == 0, "bind " + path);
}

// The order matters: truncate changes the last-write time, so it must come before SetTimes, and it
// needs write permission, so it must come before chmod. The chmod itself leaves both times as they
// were set.
void WriteRow(const TempDir& dir, const MailRow& row) {
    const std::string path =
        dir.Write(row.path, row.kind != nullptr ? row.kind->content : row.content);
    if (row.sparseSize > 0) Check(::truncate(path.c_str(), row.sparseSize) == 0, "truncate");
    // Rows without a kind have no mail date to count from, so they all get this fixed one.
    std::time_t modified = LocalSeconds({2020, 1, 1, 12, 0, 0, 0});
    if (row.kind != nullptr) {
        // Days become elapsed seconds: 0.5 gives 43,200 and -3 gives -259,200. A clock change
        // between the two dates would therefore shift the local time of day.
        const auto offset = static_cast<std::time_t>(row.fileDateOffsetDays * 86'400);
        modified = LocalSeconds(row.kind->mailDate) + offset;
    }
    SetTimes(path, modified);
    Check(::chmod(path.c_str(), row.mode) == 0, "chmod " + path);
}

}  // namespace

// The truncated row keeps 30 bytes of kReceivedMail, which end in the middle of the first line
// break, well before the date.
std::vector<MailRow> ArchiveRows() {
    const Outcome set = Outcome::Set;
    const Outcome fallback = Outcome::SetByFallback;
    const Outcome readOnly = Outcome::DiffersReadOnly;
    const Outcome unchanged = Outcome::Unchanged;
    MailRow sparse = Mail("big-sparse.eml", kDateMail, 10, set);
    // Growing the short mail to this size adds a hole that reads as zeros and takes up next to no
    // disk space.
    sparse.sparseSize = kTwoGiB;
    return {
        Mail(" leading blank.eml", kDateMail, 10, set),
        Mail(".eml", kReceivedMail, 10, set),
        Mail(".hidden.eml", kDateMail, 10, set),
        Mail("M\xC3\xA4rz.eml", kReceivedMail, 10, set),
        Mail("UPPER.EML", kFallbackMail, 10, fallback),
        Junk("bad-date.eml", "Date: Tue, 45 Foo 2005 99:99 +0100\r\n\r\n"),
        Mail("bad-\xE4\xFF.eml", kDateMail, 10, set),  // Latin-1, invalid UTF-8
        sparse,
        Junk("binary.eml", BinaryBytes(20'000)),
        Junk("empty.eml", ""),
        Mail("fallback.eml", kFallbackMail, 10, fallback),
        Mail("good-date.eml", kDateMail, 10, set),
        Mail("good-received.eml", kReceivedMail, 10, set),
        Mail("older-file.eml", kDateMail, -3, unchanged),
        Junk("one.eml", "D"),
        Mail("readonly-date.eml", kDateMail, 10, readOnly, kReadOnly),
        Mail("readonly-received.eml", kReceivedMail, 10, readOnly, kReadOnly),
        Mail("same-date.eml", kReceivedMail, 0, unchanged),
        Mail("star*.eml", kReceivedMail, 10, set),
        Junk("truncated.eml", kReceivedMail.content.substr(0, 30)),
        Mail("what?.eml", kDateMail, 10, set),
        Mail("with blanks .eml", kFallbackMail, 10, fallback),
        Junk("zeros.eml", std::string(9000, '\0')),
        // Good mails under names the collection passes over.
        Mail("mail.eml.txt", kDateMail, 10, set),
        Mail("noext", kDateMail, 10, set),
        Mail("trailing-blank.eml ", kDateMail, 10, set),
        Mail("line\nbreak.eml", kDateMail, 10, set),
        Mail("carriage\rreturn.eml", kReceivedMail, 10, set),
        Mail("ls\xE2\x80\xA8.eml", kDateMail, 10, set),
        Mail("ps\xE2\x80\xA9.eml", kDateMail, 10, set),
        // Below the top folder. loopB/b.eml is written and reached through loopA's link.
        Mail("locked/inside.eml", kDateMail, 10, set),
        Mail("loopA/a.eml", kReceivedMail, 10, set),
        Mail("loopA/toB/b.eml", kDateMail, 10, set),
        Mail("sub/z-first.eml", kDateMail, 1, set),
        Mail("sub/a/inner.eml", kDateMail, 0.5, unchanged),  // half a day rounds to 0 days
        Mail("x.eml/inner.eml", kReceivedMail, 10, set),
    };
}

// Builds the archive; the folder nobody may read is closed last.
void BuildArchive(const TempDir& dir) {
    for (const char* folder : {"locked", "loopA", "loopB", "sub/a", "x.eml"}) {
        dir.MakeFolder(folder);
    }
    // A relative target is resolved from the folder that holds the link, so "../loopB" means the
    // archive's loopB. With toA leading back, loopA/toB/toA is loopA again.
    Check(::symlink("../loopB", (dir / "loopA/toB").c_str()) == 0, "symlink toB");
    Check(::symlink("../loopA", (dir / "loopB/toA").c_str()) == 0, "symlink toA");
    // Points from sub to the archive's top folder, a second cycle that needs only one link.
    Check(::symlink("..", (dir / "sub/up").c_str()) == 0, "symlink up");
    Check(::symlink("nowhere.eml", (dir / "dangling.eml").c_str()) == 0, "symlink dangling");
    Check(::mkfifo((dir / "fifo.eml").c_str(), 0644) == 0, "mkfifo");
    Check(::symlink("fifo.eml", (dir / "link-fifo.eml").c_str()) == 0, "symlink fifo");
    MakeSocket(dir / "socket.eml");
    for (const MailRow& row : ArchiveRows()) WriteRow(dir, row);
    // Has to follow the rows: without root's rights, locked/inside.eml could no longer be written
    // once the folder has mode 0.
    Check(::chmod((dir / "locked").c_str(), 0) == 0, "chmod locked");
}

}  // namespace solvane::testing
