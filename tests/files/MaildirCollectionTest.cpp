// Collecting the mails of Maildir stores built in temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Text.h"
#include "files/MaildirCollection.h"
#include "os/Folders.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "texts/Outcome.h"

namespace solvane {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// Keeps what the collector reports as narrow strings, so the tests can compare plain vectors. The
// reason given for a left-out path is dropped, so no test here can tell one reason from another.
class RecordingTarget : public LineTarget {
  public:
    // Goes up on begin and down on end, so 0 after a collection means that the two calls were
    // balanced.
    void BeginUpdate() override { ++depth; }
    void EndUpdate() override { --depth; }
    // Leaves `leftOut` alone: a target used for a second collection still holds the paths left out
    // in the first.
    void Clear() override { lines.clear(); }
    void Add(std::u16string_view line) override { lines.push_back(NarrowName(line)); }
    void LeftOut(std::u16string_view path, LeftOutReason /*reason*/) override {
        leftOut.push_back(NarrowName(path));
    }
    Lines lines;
    Lines leftOut;
    int depth = 0;
};

// `paths` relative to `root`, written with "/".
Lines Relative(const Lines& paths, const TempDir& root) {
    Lines relative;
    for (const std::string& path : paths) {
        // The extra 1 drops the separator after the root: "/t/x/cur/a" below "/t/x" becomes
        // "cur/a". Nothing checks the prefix, so every path passed in must lie below `root`; one
        // no longer than the root makes substr throw.
        std::string rest = path.substr(root.path().size() + 1);
        std::replace(rest.begin(), rest.end(), os::kPathSeparator, '/');
        relative.push_back(rest);
    }
    return relative;
}

// A Maildir folder at `at` ("" for the root): its three folders.
void MakeMaildir(const TempDir& dir, const std::string& at) {
    // `at` is joined on without a separator, so it must end in "/" unless it is empty: ".Sent/"
    // gives ".Sent/cur".
    for (const char* part : {"cur", "new", "tmp"}) dir.MakeFolder(at + part);
}

// A Maildir name as this system writes it: Windows' names can't hold the ":" before the
// flags, and Maildir programs there write "!" instead.
std::string OnThisSystem(std::string name) {
    // Changes every colon, "cur/b:2,S" to "cur/b!2,S", so pass only relative names: a drive letter
    // would lose its colon too.
    if (os::kPathSeparator == '\\') std::replace(name.begin(), name.end(), ':', '!');
    return name;
}

struct Shape {
    const char* name;
    // A folder that occurs only in `files`, such as "Fake/" with cur/ and new/, lacks tmp/, and
    // its mails are expected to be missing from the list.
    std::vector<std::string> maildirs;  // folders that get cur/, new/ and tmp/
    std::vector<std::string> files;     // written with a line of text each
    // Compared as a vector, so the order counts: ".Archiv.2019/" comes before ".Sent/", and both
    // before "cur/", as "." sorts before letters.
    Lines expected;
};

TEST(CollectMaildirFiles, ListsTheMailsOfEveryShape) {
    const std::vector<Shape> shapes = {
        {"plain Maildir",
         {""},
         {"cur/1035478339.27041_118.host,S=1000:2,S", "new/1035478340.1.host"},
         {"cur/1035478339.27041_118.host,S=1000:2,S", "new/1035478340.1.host"}},
        {"Maildir++ sub-folders",
         {"", ".Sent/", ".Archiv.2019/"},
         {"cur/a", ".Sent/cur/b:2,S", ".Archiv.2019/new/c", ".Sent/maildirfolder"},
         {".Archiv.2019/new/c", ".Sent/cur/b:2,S", "cur/a"}},
        {"flags and keywords in the names",
         {""},
         {"cur/1.h,S=12,W=13:2,FRS", "cur/2.h:2,abcT", "cur/3.h:2,", "new/4.h,S=5"},
         {"cur/1.h,S=12,W=13:2,FRS", "cur/2.h:2,abcT", "cur/3.h:2,", "new/4.h,S=5"}},
        {"tmp with a half-delivered mail",
         {""},
         {"tmp/1035478341.2.host", "cur/a:2,S"},
         {"cur/a:2,S"}},
        {"the server's own files",
         {""},
         {"dovecot.index", "dovecot.index.cache", "dovecot-uidlist", "dovecot-keywords",
          "subscriptions", "courierimapuiddb", "maildirfolder", "cur/dovecot-uidlist",
          "cur/courierimapkeywords", "cur/.hidden", "cur/mail"},
         {"cur/mail"}},
        {"a folder that only looks like one",
         {"Real/"},
         {"Fake/cur/a", "Fake/new/b", "Real/cur/c", "Real/cur/Deeper/d"},
         {"Real/cur/c"}},
        {"Maildir folders below an ordinary folder",
         {"Anna/Maildir/", "Bert/"},
         {"Anna/Maildir/cur/a", "Anna/notes.txt", "Bert/new/b"},
         {"Anna/Maildir/cur/a", "Bert/new/b"}},
        {"no Maildir at all", {}, {"a.eml", "cur/b"}, {}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A new folder for each shape, so that no file of one shape turns up in the next.
        const TempDir dir;
        for (const std::string& at : shape.maildirs) MakeMaildir(dir, at);
        for (const std::string& file : shape.files) dir.Write(OnThisSystem(file), "Date: x\n");
        RecordingTarget target;
        const auto label = CollectMaildirFiles(WidenName(dir.path()), target, true);
        // Holds for the shape without a Maildir too: finding no mails still gives a label.
        ASSERT_TRUE(label.has_value());
        EXPECT_EQ(target.depth, 0);
        Lines expected;
        for (const std::string& line : shape.expected) expected.push_back(OnThisSystem(line));
        EXPECT_EQ(Relative(target.lines, dir), expected);
        // Server files, mails in tmp/ and folders that are no Maildir are passed over silently,
        // not reported as left out.
        EXPECT_TRUE(target.leftOut.empty());
    }
}

TEST(CollectMaildirFiles, FollowsLinksOnceAndListsLinkedMails) {
    if (!testing::CanMakeLinks()) GTEST_SKIP() << "no symbolic links on this system";
    const TempDir dir;
    const TempDir outside;
    MakeMaildir(dir, "");
    MakeMaildir(outside, "");
    dir.Write("cur/a", "x");
    outside.Write("new/o", "x");
    outside.Write("cur/linked", "x");
    testing::MakeLink(outside / "cur/linked", dir / "cur/b");  // a mail that is a link
    testing::MakeLink(outside.path(), dir / ".Elsewhere");     // a Maildir folder reached by a link
    // Without a guard against folders already visited, the collection would list "cur/a" again
    // below ".Loop/" or never end.
    testing::MakeLink(dir.path(), dir / ".Loop");              // a cycle back to the root
    testing::MakeLink(outside / "new", dir / ".Half");         // a folder that is no Maildir
    RecordingTarget target;
    ASSERT_TRUE(CollectMaildirFiles(WidenName(dir.path()), target, true));
    // Paths keep the link's own name. The linked mail is listed twice, as ".Elsewhere/cur/linked"
    // and "cur/b": only folders are taken once, not files.
    EXPECT_EQ(Relative(target.lines, dir),
              (Lines{".Elsewhere/cur/linked", ".Elsewhere/new/o", "cur/a", "cur/b"}));
}

TEST(CollectMaildirFiles, NeverTellsWhatLiesInTmp) {
    const TempDir dir;
    MakeMaildir(dir, "");
    dir.Write("cur/a", "x");
    // The three bytes are U+2028, the Unicode line separator, in UTF-8. The same character in a
    // cur/ name gets that mail reported as left out.
    dir.Write("tmp/half\xE2\x80\xA8line", "x");
    dir.Write("cur/bad\xE2\x80\xA8line", "x");
    RecordingTarget target;
    ASSERT_TRUE(CollectMaildirFiles(WidenName(dir.path()), target, true));
    EXPECT_EQ(Relative(target.lines, dir), (Lines{"cur/a"}));
    EXPECT_EQ(Relative(target.leftOut, dir), (Lines{"cur/bad\xE2\x80\xA8line"}));
}

TEST(CollectMaildirFiles, LabelsTheStoreAndTakesACurFolderOfItsOwn) {
    const TempDir dir;
    MakeMaildir(dir, "");
    dir.Write("cur/a", "x");
    dir.Write("new/b", "x");
    RecordingTarget target;
    // Given cur/ itself, the collection stays in it: "new/b" next to it is not listed.
    const auto label = FolderLabelText(CollectMaildirFiles(WidenName(dir / "cur"), target, true));
    ASSERT_TRUE(label);
    // The label ends in a separator although the path passed in had none.
    EXPECT_EQ(NarrowName(*label), "Maildir-Ordner in: " + (dir / "cur") + os::kPathSeparator);
    EXPECT_EQ(Relative(target.lines, dir), (Lines{"cur/a"}));
    EXPECT_FALSE(CollectMaildirFiles(u"", target, true));
    // The target still held "cur/a" from the call before, so a refused path must clear the list as
    // well.
    EXPECT_TRUE(target.lines.empty());
}

TEST(MaildirFolderOf, NamesTheFolderAboveCurOrNew) {
    const std::string s(1, os::kPathSeparator);
    EXPECT_EQ(MaildirFolderOf(s + "m" + s + ".Sent" + s + "cur" + s + "1:2,S"),
              s + "m" + s + ".Sent" + s);
    EXPECT_EQ(MaildirFolderOf(s + "m" + s + "new" + s + "1"), s + "m" + s);
    EXPECT_EQ(MaildirFolderOf(s + "m" + s + "tmp" + s + "1"), std::nullopt);
    // The whole folder name must match; starting with "cur" is not enough.
    EXPECT_EQ(MaildirFolderOf(s + "m" + s + "current" + s + "1"), std::nullopt);
    // Nothing stands before "cur" here, so there is no folder above it to name.
    EXPECT_EQ(MaildirFolderOf("cur" + s + "1"), std::nullopt);
}

}  // namespace
}  // namespace solvane
