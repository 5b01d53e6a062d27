#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Paths.h"

namespace solvane {
namespace {

// One table for both platforms' rules (each checked on any machine), asked in UTF-8 and in
// UTF-16: the command line and the windows find the same root in the same path.
TEST(Paths, TheRootIsTheSameForNarrowAndWidePaths) {
    struct Case {
        char separator;
        std::string_view path;
        std::size_t root;
    };
    const std::vector<Case> cases = {
        {'/', "/home/anna", 1},
        {'/', "/", 1},
        {'/', "//server/share", 1},  // POSIX knows no shares
        {'/', "mails", 0},
        {'/', "", 0},
        {'/', "C:\\mails", 0},  // a name like any other
        {'/', "C:", 0},
        {'\\', "C:\\Users", 3},
        {'\\', "c:/Users", 3},
        {'\\', "C:", 2},  // the drive's current folder
        {'\\', "C:Post", 2},
        {'\\', "1:\\x", 0},   // no drive letter
        {'\\', "\\Post", 1},  // the current drive's root
        {'/', "\\Post", 0},
        {'\\', "\\\\server\\share\\Post", 15},
        {'\\', "\\\\server\\share\\..", 15},  // ".." can't leave the share
        {'\\', "//server/share/..", 15},
        {'\\', "\\\\server\\share", 14},
        {'\\', "\\\\server", 8},
        {'\\', "\\\\", 2},
        {'\\', "mails\\2005", 0},
        {'\\', "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RootLength(c.path, c.separator), c.root) << c.path;
        const std::u16string wide(c.path.begin(), c.path.end());  // ASCII
        EXPECT_EQ(RootLength(wide, static_cast<char16_t>(c.separator)), c.root) << c.path;
    }
}

// The command line (a folder made absolute) and the windows (a path made whole) take a
// share's server and share names as its root, whatever follows; neither climbs out of it.
TEST(Paths, BothProgramsKeepAShareAsTheRoot) {
    const std::vector<std::string_view> folders = {
        "\\\\server\\share",
        "\\\\server\\share\\",
        "//server/share/Post",
        "\\\\server\\share\\..",
        "\\\\server\\share\\Post\\..\\..",
        "//server/share/./Post",
    };
    for (const std::string_view folder : folders) {
        const std::string absolute = AbsoluteFolder(folder, "C:\\Users", '\\');
        EXPECT_EQ(absolute.substr(0, 14), "\\\\server\\share") << folder;
        EXPECT_TRUE(absolute.size() == 14 || absolute[14] == '\\') << folder;
        const std::u16string wide(folder.begin(), folder.end());  // ASCII
        EXPECT_EQ(WholePath(wide, u"..", kWindowsPaths).substr(0, 15), u"\\\\server\\share\\")
            << folder;
    }
}

}  // namespace
}  // namespace solvane
