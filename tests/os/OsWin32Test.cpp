// The Windows side of the operating-system seam, on fixture folders: attributes, names the
// ANSI code page can't hold, long paths, junctions, files held open by another program,
// device names, and the standard output.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "files/MailFileCollection.h"
#include "os/Console.h"
#include "os/File.h"
#include "os/Folders.h"
#include "os/OwnFiles.h"
#include "os/Time.h"
#include "tests/support/MailFiles.h"
#include "tests/support/TempDir.h"

namespace solvane::os {
namespace {

using solvane::testing::TempDir;

constexpr std::string_view kMail = "Date: Tue, 15 Mar 2005 10:20:30 +0100\r\n\r\nText\r\n";
// 2005-03-15 09:20:30 UTC, an even second as the restore pass sets them.
constexpr UtcTime kSetTime{1'110'878'430, 0};
constexpr UtcTime kOldTime{1'577'836'800, 0};  // 2020-01-01 00:00:00 UTC

std::wstring W(const std::string& path) {
    return testing::PathOf(path).wstring();
}

std::map<std::string, EntryKind> ListAll(const std::string& path, bool& listed) {
    std::map<std::string, EntryKind> entries;
    listed = ListFolder(
        path, [](const FolderId&) { return true; },
        [&](const FolderEntry& entry) { entries.emplace(std::string(entry.name), entry.kind); });
    return entries;
}

std::optional<FolderId> IdOf(const std::string& path) {
    std::optional<FolderId> id;
    (void)ListFolder(
        path,
        [&](const FolderId& found) {
            id = found;
            return false;
        },
        [](const FolderEntry&) {});
    return id;
}

// Sets the last-write time of `file` with `folder` as the chosen folder.
SetResult SetIn(const std::string& folder, const File& file, UtcTime time) {
    const ChosenFolder chosen(folder);
    return chosen.SetLastWrite(file, std::string(), time);
}

std::string ReadStart(const File& file) {
    std::array<char, 256> buffer{};
    return std::string(buffer.data(), file.Read(buffer, 4));
}

std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

UtcTime LastWriteOf(const std::string& path) {
    const timespec modified = testing::StatTimes(path).modified;
    return UtcTime{modified.tv_sec, static_cast<std::int32_t>(modified.tv_nsec)};
}

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(W(path).c_str(), attributes)) << path;
    ASSERT_EQ(::GetFileAttributesW(W(path).c_str()) & attributes, attributes) << path;
}

std::vector<std::string> Collect(const std::string& folder, bool recurse) {
    class Lines : public LineTarget {
      public:
        void BeginUpdate() override {}
        void EndUpdate() override {}
        void Clear() override { lines.clear(); }
        void Add(std::u16string_view line) override { lines.push_back(NarrowName(line)); }
        std::vector<std::string> lines;
    } target;
    (void)CollectMailFiles(WidenName(folder), kMailFileMask, target, recurse, true);
    return target.lines;
}

TEST(OsWin32, FoldersAndPathsUseTheBackslash) {
    EXPECT_EQ(kPathSeparator, '\\');
    const TempDir dir;
    dir.Write("Sub/a.eml", kMail);
    EXPECT_EQ(Collect(dir.path(), true), (std::vector<std::string>{dir.path() + "\\Sub\\a.eml"}));
    // "/" separates too, and a trailing separator changes nothing.
    std::string forward = dir.path() + "/Sub/a.eml";
    FileOpener opener;
    EXPECT_EQ(ReadStart(opener.Open(forward)), kMail);
    EXPECT_TRUE(IsFolder(dir.path() + "\\Sub\\"));
    EXPECT_TRUE(IsFolder(dir.path() + "/Sub"));
    EXPECT_FALSE(IsFolder(dir / "Sub/a.eml"));
    bool listed = false;
    EXPECT_EQ(ListAll(dir.path() + "\\", listed).count("Sub"), 1u);
    EXPECT_TRUE(listed);
}

TEST(OsWin32, RelativePathsCountFromTheCurrentFolder) {
    const TempDir dir;
    dir.Write("rel.eml", kMail);
    const std::string before = CurrentFolder();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(::SetCurrentDirectoryW(W(dir.path()).c_str()));
    const std::string current = CurrentFolder();
    FileOpener opener;
    const std::string start = ReadStart(opener.Open("rel.eml"));
    const bool dotIsFolder = IsFolder(".");
    ASSERT_TRUE(::SetCurrentDirectoryW(W(before).c_str()));
    EXPECT_EQ(current, dir.path());
    EXPECT_EQ(start, kMail);
    EXPECT_TRUE(dotIsFolder);
}

// A hidden or system file is read like any other, and set when it is writable.
TEST(OsWin32, HiddenAndSystemFilesAreListedReadAndSet) {
    const TempDir dir;
    const std::string hidden = dir.Write("hidden.eml", kMail);
    const std::string system = dir.Write("system.eml", kMail);
    const std::string both = dir.Write("both.eml", kMail);
    SetAttributes(hidden, FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(system, FILE_ATTRIBUTE_SYSTEM);
    SetAttributes(both, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(Collect(dir.path(), false), (std::vector<std::string>{both, hidden, system}));
    FileOpener opener;
    for (const std::string& path : {hidden, system, both}) {
        SCOPED_TRACE(path);
        const File file = opener.Open(path);
        EXPECT_EQ(ReadStart(file), kMail);
        EXPECT_TRUE(file.LastWrite().has_value());
        EXPECT_EQ(SetIn(dir.path(), file, kSetTime), SetResult::Set);
        EXPECT_EQ(LastWriteOf(path), kSetTime);
    }
}

// A read-only file is read normally; its time can't be set and stays, as does the
// attribute, also when the attribute came after the open.
TEST(OsWin32, ReadOnlyFilesAreReadButNotSet) {
    const TempDir dir;
    const std::string early = dir.Write("early.eml", kMail);
    const std::string late = dir.Write("late.eml", kMail);
    for (const std::string& path : {early, late}) {
        testing::SetTimes(path, {kOldTime.seconds, 0}, {kOldTime.seconds, 0});
    }
    SetAttributes(early, FILE_ATTRIBUTE_READONLY);
    {
        FileOpener opener;
        const File earlyFile = opener.Open(early);
        const File lateFile = opener.Open(late);
        SetAttributes(late, FILE_ATTRIBUTE_READONLY);
        for (const File* file : {&earlyFile, &lateFile}) {
            EXPECT_EQ(ReadStart(*file), kMail);
            EXPECT_EQ(file->LastWrite(), kOldTime);
            EXPECT_EQ(SetIn(dir.path(), *file, kSetTime), SetResult::ReadOnly);
        }
    }
    for (const std::string& path : {early, late}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(LastWriteOf(path), kOldTime);
        EXPECT_EQ(testing::ReadAll(path), kMail);
        EXPECT_NE(::GetFileAttributesW(W(path).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    }
}

// Setting the time leaves everything else as it was: content, attributes and the access
// time. (Wine shows the Unix status-change time as the creation time, which any setting of
// a time moves, so that one isn't compared; reading a file under Wine is the Linux
// kernel's read, which may touch the access time, so the file is not read here.)
TEST(OsWin32, SettingChangesNothingButTheLastWriteTime) {
    const TempDir dir;
    const std::string path = dir.Write("mail.eml", kMail);
    SetAttributes(path, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    testing::SetTimes(path, {1'000'000'000, 123'000}, {kOldTime.seconds, 0});
    WIN32_FILE_ATTRIBUTE_DATA before;
    ASSERT_TRUE(::GetFileAttributesExW(W(path).c_str(), GetFileExInfoStandard, &before));
    {
        FileOpener opener;
        const File file = opener.Open(path);
        ASSERT_EQ(SetIn(dir.path(), file, kSetTime), SetResult::Set);
    }
    WIN32_FILE_ATTRIBUTE_DATA after;
    ASSERT_TRUE(::GetFileAttributesExW(W(path).c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(LastWriteOf(path), kSetTime);
    EXPECT_EQ(after.dwFileAttributes, before.dwFileAttributes);
    EXPECT_EQ(Ticks(after.ftLastAccessTime), Ticks(before.ftLastAccessTime));
    EXPECT_EQ(testing::ReadAll(path), kMail);
}

// The narrow file calls would take these names through the ANSI code page (Windows-1252 on
// a Western system) and find nothing; the wide calls find every one. The excerpt is
// decoded as Windows-1252 all the same, whatever the name.
TEST(OsWin32, NamesOutsideTheAnsiCodePageWork) {
    const TempDir dir;
    const std::vector<std::string> names = {
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.eml",  // Greek
        "\xD0\x9F\xD0\xB8\xD1\x81\xD1\x8C\xD0\xBC\xD0\xBE.eml",                  // Cyrillic
        "\xE9\x83\xB5\xE4\xBE\xBF.eml",                                          // CJK
        "\xF0\x9F\x93\xA7 Post.eml",  // beyond the BMP: a surrogate pair
    };
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back(dir.Write("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/" + name, kMail));
        testing::SetTimes(expected.back(), {kOldTime.seconds, 0}, {kOldTime.seconds, 0});
    }
    std::vector<std::string> collected = Collect(dir.path(), true);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(collected, expected);
    for (const std::string& path : collected) {
        SCOPED_TRACE(path);
        {
            FileOpener opener;
            const File file = opener.Open(path);
            EXPECT_EQ(file.LastWrite(), kOldTime);
            EXPECT_EQ(ReadStart(file), kMail);
            EXPECT_EQ(SetIn(dir.path(), file, kSetTime), SetResult::Set);
        }
        EXPECT_EQ(testing::ExcerptAt(WidenName(path)), testing::DecodeWindows1252(kMail));
    }
    EXPECT_EQ(LastWriteOf(expected.front()), kSetTime);
}

// MAX_PATH (260) is no limit: folders nested past it are listed, their files read and set.
TEST(OsWin32, PathsLongerThanMaxPathWork) {
    const TempDir dir;
    std::string relative;
    for (int i = 0; i < 12; ++i) relative += "Ordner mit langem Namen " + std::to_string(i) + "/";
    const std::string path = dir.Write(relative + "mail.eml", kMail);
    ASSERT_GT(W(path).size(), 300u);
    testing::SetTimes(path, {kOldTime.seconds, 0}, {kOldTime.seconds, 0});

    EXPECT_EQ(Collect(dir.path(), true), std::vector<std::string>{path});
    const std::string folder = path.substr(0, path.rfind('\\'));
    EXPECT_TRUE(IsFolder(folder));
    bool listed = false;
    EXPECT_EQ(ListAll(folder, listed),
              (std::map<std::string, EntryKind>{{"mail.eml", EntryKind::File}}));
    EXPECT_TRUE(listed);
    FileOpener opener;
    const File file = opener.Open(path);
    EXPECT_EQ(file.LastWrite(), kOldTime);
    EXPECT_EQ(ReadStart(file), kMail);
    EXPECT_EQ(SetIn(dir.path(), file, kSetTime), SetResult::Set);
    EXPECT_EQ(LastWriteOf(path), kSetTime);
}

// The mask is matched against the long names only: "longname.emlx" has a short name such
// as "LONGNA~1.EML", which the system's own pattern search would let through.
TEST(OsWin32, TheMaskMatchesLongNamesOnly) {
    const TempDir dir;
    dir.Write("longname.emlx", kMail);
    dir.Write("Brief vom Amt.eml.bak", kMail);
    const std::string mail = dir.Write("mail.eml", kMail);
    EXPECT_EQ(Collect(dir.path(), false), std::vector<std::string>{mail});
}

// Another program holds the file open without sharing: the date still comes from the
// folder's entry, the excerpt is empty and the time is not set, all without an error.
TEST(OsWin32, AFileHeldOpenWithoutSharingGivesItsDateButNoExcerpt) {
    const TempDir dir;
    const std::string path = dir.Write("busy.eml", kMail);
    testing::SetTimes(path, {kOldTime.seconds, 0}, {kOldTime.seconds, 0});
    const HANDLE other = ::CreateFileW(W(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    FileOpener opener;
    const File file = opener.Open(path);
    const std::optional<UtcTime> lastWrite = file.LastWrite();
    const std::string start = ReadStart(file);
    const bool set = SetIn(dir.path(), file, kSetTime) == SetResult::Set;
    const std::u16string excerpt = testing::ExcerptAt(WidenName(path));
    const DateTimeValue date = testing::FileModDateAt(WidenName(path));
    ::CloseHandle(other);

    EXPECT_EQ(lastWrite, kOldTime);
    EXPECT_EQ(start, "");
    EXPECT_FALSE(set);
    EXPECT_EQ(excerpt, u"");
    EXPECT_NE(date, 0.0);
    EXPECT_EQ(LastWriteOf(path), kOldTime);
    EXPECT_EQ(testing::ReadAll(path), kMail);
}

// While the excerpt is read, no other program may open the file (share mode 0).
TEST(OsWin32, AnOpenMailFileIsSharedWithNobody) {
    const TempDir dir;
    const std::string path = dir.Write("mail.eml", kMail);
    FileOpener opener;
    const File file = opener.Open(path);
    ASSERT_EQ(ReadStart(file), kMail);
    const HANDLE other = ::CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = ::GetLastError();
    if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// Device names, pipes and what is no file: never opened, nothing read, nothing set. A pipe
// that holds a mail keeps it, and its server is never connected to.
TEST(OsWin32, DevicesPipesAndNonFilesAreNeverOpened) {
    const TempDir dir;
    const std::string mail = dir.Write("mail.eml", kMail);
    dir.MakeFolder("folder.eml");
    const std::string pipeName =
        "\\\\.\\pipe\\solvane-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(W(pipeName).c_str(), PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const std::vector<std::string> paths = {pipeName,
                                            "\\\\?\\pipe\\x",
                                            "NUL",
                                            "CON",
                                            "COM1",
                                            "\\\\.\\NUL",
                                            "\\\\.\\C:",
                                            dir / "folder.eml",
                                            mail + "\\inner.eml",
                                            dir / "missing/mail.eml",
                                            std::string(),
                                            mail + std::string("\0x", 2)};
    FileOpener opener;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const File file = opener.Open(path);
        EXPECT_FALSE(file.LastWrite().has_value());
        EXPECT_EQ(ReadStart(file), "");
        EXPECT_NE(SetIn(dir.path(), file, kSetTime), SetResult::Set);
    }
    // Nobody connected: the pipe still waits for its first client.
    EXPECT_FALSE(::ConnectNamedPipe(pipe, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
    ::CloseHandle(pipe);
}

TEST(OsWin32, FolderIdentityIsTheFolderNotItsPath) {
    const TempDir dir;
    dir.MakeFolder("A");
    dir.MakeFolder("B");
    const std::optional<FolderId> a = IdOf(dir / "A");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(IdOf(dir.path() + "/A/"), a);
    EXPECT_EQ(IdOf(dir / "A/../A"), a);
    EXPECT_EQ(IdOf("\\\\?\\" + dir / "A"), a);
    EXPECT_NE(IdOf(dir / "B"), a);
    EXPECT_FALSE(IdOf(dir / "missing").has_value());
}

// Makes `link` a junction to the folder `target`. False where the file system has none.
bool MakeJunction(const std::string& target, const std::string& link) {
    if (!::CreateDirectoryW(W(link).c_str(), nullptr)) return false;
    const HANDLE folder =
        ::CreateFileW(W(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + W(target);
    const std::wstring print = W(target);
    // REPARSE_DATA_BUFFER of a mount point: header, four offsets, then both names.
    std::vector<char> buffer(16 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
    const auto put16 = [&](std::size_t at, std::size_t value) {
        const auto v = static_cast<WORD>(value);
        std::memcpy(buffer.data() + at, &v, sizeof v);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, sizeof tag);
    put16(4, buffer.size() - 8);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, print.size() * sizeof(wchar_t));
    std::memcpy(buffer.data() + 16, substitute.data(), substitute.size() * sizeof(wchar_t));
    std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.data(),
                print.size() * sizeof(wchar_t));
    DWORD returned = 0;
    const BOOL made =
        ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                          static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(folder);
    if (!made) ::RemoveDirectoryW(W(link).c_str());
    return made != FALSE;
}

// Runs a Unix program under Wine, which a Windows program there can start by its Unix
// path, and waits until `done` holds (Wine's handle of such a process doesn't wait for it).
bool RunUnix(const std::u16string& commandLine, const std::function<bool()>& done) {
    std::wstring line(commandLine.begin(), commandLine.end());
    const std::size_t blank = line.find(L' ');
    std::wstring program = L"Z:" + line.substr(0, blank);
    std::replace(program.begin(), program.end(), L'/', L'\\');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int i = 0; i < 200 && !done(); ++i) ::Sleep(50);
    return done();
}

// The Unix path of `path` under Wine; nothing elsewhere.
std::optional<std::u16string> UnixPath(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return std::nullopt;
    char* name = unixName(W(path).c_str());
    if (name == nullptr) return std::nullopt;
    const std::u16string result = WidenName(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine has no junctions. Its programs see a Unix symbolic link to a folder as a plain
// folder, so a cycle made of one can only end by the folder's identity, as a junction cycle
// does. Made with ln(1).
bool MakeUnixLinkUnderWine(const std::string& target, const std::string& link) {
    const auto unixTarget = UnixPath(target);
    const auto unixLink = UnixPath(link);
    if (!unixTarget || !unixLink) return false;
    return RunUnix(u"/bin/ln -s \"" + *unixTarget + u"\" \"" + *unixLink + u"\"",
                   [&] { return Exists(link); });
}

// Takes the link away again, so that removing the fixture doesn't walk the cycle.
void RemoveLink(const std::string& link) {
    if (::RemoveDirectoryW(W(link).c_str()) || !Exists(link)) return;
    if (const auto unixLink = UnixPath(link)) {
        (void)RunUnix(u"/bin/rm -f \"" + *unixLink + u"\"", [&] { return !Exists(link); });
    }
}

// A junction that leads back up makes a cycle; the collection scans each folder once (by
// volume serial number and file index) and ends.
TEST(OsWin32, AJunctionCycleEnds) {
    const TempDir dir;
    dir.Write("a.eml", kMail);
    dir.Write("Sub/b.eml", kMail);
    const std::string loop = dir / "Sub/Zurück";
    if (!MakeJunction(dir.path(), loop) && !MakeUnixLinkUnderWine(dir.path(), loop)) {
        RemoveLink(loop);
        GTEST_SKIP() << "this file system has no junctions";
    }
    bool listed = false;
    const EntryKind kind = ListAll(dir / "Sub", listed)["Zurück"];
    const std::optional<FolderId> loopId = IdOf(loop);
    const std::vector<std::string> collected = Collect(dir.path(), true);
    RemoveLink(loop);
    ASSERT_FALSE(Exists(loop));
    EXPECT_EQ(kind, EntryKind::Folder);
    EXPECT_EQ(loopId, IdOf(dir.path()));
    EXPECT_EQ(collected, (std::vector<std::string>{dir / "a.eml", dir / "Sub/b.eml"}));
}

// The journals' folder below %LOCALAPPDATA% is made with the rights it inherits; one that
// is a reparse point (a junction, which another program may have put there) is refused by
// name, and a journal that is a reparse point is never read or removed.
TEST(OsWin32, AJournalFolderThatIsAReparsePointIsRefused) {
    const TempDir dir;
    const std::string root = dir.MakeFolder("Local") + "\\";
    const OwnFolder made = MakeOwnFolder(root, root + "Solvane\\Journals\\");
    EXPECT_TRUE(made.made);
    EXPECT_EQ(made.refused, "");
    const std::string journal = dir.Write("Local/Solvane/Journals/1-restore.txt", "solvane");
    EXPECT_EQ(ReadOwnFile(journal), std::optional<std::string>("solvane"));
    EXPECT_TRUE(RewriteOwnFileTail(journal, 3, "xy"));
    EXPECT_EQ(ReadOwnFile(journal), std::optional<std::string>("solxy"));
    EXPECT_FALSE(RewriteOwnFileTail(journal, 6, "z"));  // longer than it is
    EXPECT_FALSE(ReadOwnFile(dir / "Local/Solvane").has_value());
    EXPECT_TRUE(RemoveOwnFile(journal));

    const std::string elsewhere = dir.MakeFolder("Elsewhere");
    const std::string other = dir / "Other";
    ASSERT_TRUE(::CreateDirectoryW(W(other).c_str(), nullptr));
    const std::string link = other + "\\Solvane";
    if (!MakeJunction(elsewhere, link) && !MakeUnixLinkUnderWine(elsewhere, link)) {
        RemoveLink(link);
        GTEST_SKIP() << "this file system has no junctions";
    }
    const DWORD attributes = ::GetFileAttributesW(W(link).c_str());
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        RemoveLink(link);
        GTEST_SKIP() << "the system shows the link as a plain folder";
    }
    const OwnFolder refused = MakeOwnFolder(other + "\\", link + "\\Journals\\");
    RemoveLink(link);
    EXPECT_EQ(refused.refused, link);
    EXPECT_FALSE(Exists(elsewhere + "\\Journals"));
}

// A junction inside the chosen folder that leads out of it: the files behind it are read,
// but their dates are not set; a junction that stays inside leads to its files.
TEST(OsWin32, AJunctionLeadingOutIsReadButNotSet) {
    const TempDir dir;
    const std::string inside = dir.Write("in/Sub/a.eml", kMail);
    const std::string outside = dir.Write("out/b.eml", kMail);
    const std::string out = dir / "in/Out";
    const std::string back = dir / "in/Back";
    const bool made =
        (MakeJunction(dir / "out", out) || MakeUnixLinkUnderWine(dir / "out", out)) &&
        (MakeJunction(dir / "in/Sub", back) || MakeUnixLinkUnderWine(dir / "in/Sub", back));
    if (!made) {
        RemoveLink(out);
        RemoveLink(back);
        GTEST_SKIP() << "this file system has no junctions";
    }
    SetResult throughOut = SetResult::Set;
    SetResult throughBack = SetResult::Failed;
    std::string start;
    {
        FileOpener opener;
        const File behind = opener.Open(dir / "in/Out/b.eml");
        start = ReadStart(behind);
        throughOut = SetIn(dir / "in", behind, kSetTime);
        throughBack = SetIn(dir / "in", opener.Open(dir / "in/Back/a.eml"), kSetTime);
    }
    const UtcTime outsideTime = LastWriteOf(outside);
    const UtcTime insideTime = LastWriteOf(inside);
    RemoveLink(out);
    RemoveLink(back);
    EXPECT_EQ(start, kMail);
    EXPECT_EQ(throughOut, SetResult::Outside);
    EXPECT_NE(outsideTime, kSetTime);
    EXPECT_EQ(throughBack, SetResult::Set);
    EXPECT_EQ(insideTime, kSetTime);
}

// Standard output takes UTF-8 to a file byte for byte (a console would get characters).
TEST(OsWin32, StandardOutputWritesUtf8BytesToAFile) {
    const TempDir dir;
    const std::string path = dir / "out.txt";
    const HANDLE file = ::CreateFileW(W(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, file);
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xF0\x9F\x93\xA7\n";
    StandardOutput() << text << std::string(5000, 'x') << '\n';
    const bool flushed = static_cast<bool>(StandardOutput().flush());
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
    ::CloseHandle(file);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(testing::ReadAll(path), text + std::string(5000, 'x') + "\n");
    EXPECT_FALSE(StandardErrorIsTerminal());  // the tests' output goes to a pipe
}

}  // namespace
}  // namespace solvane::os
