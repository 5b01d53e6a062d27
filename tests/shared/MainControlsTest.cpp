// What both windows build from one table: the main window's controls, and the places the
// help is looked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shared/HelpPlaces.h"
#include "ui/shared/MainControls.h"

namespace solvane::ui {
namespace {

using layout::Control;
using layout::ControlSpec;
using layout::Kind;

// The windows keep each control at its place in the table: a control listed out of its
// order would land in another control's member.
TEST(MainControls, EachControlSitsAtItsOwnPlaceWithAName) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const ControlSpec& spec = layout::kControls[i];
        EXPECT_EQ(static_cast<std::size_t>(spec.control), i) << spec.name;
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name << " twice";
    }
}

// Tab reaches every control that takes the focus once, and no label; a list has no text of
// its own and needs a name a screen reader speaks, a label or button speaks its text.
TEST(MainControls, TabReachesEveryInputOnceAndEachIsNamed) {
    std::vector<Control> reached(layout::kTabOrder.begin(), layout::kTabOrder.end());
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(std::adjacent_find(reached.begin(), reached.end()), reached.end());
    for (const ControlSpec& spec : layout::kControls) {
        const bool tabbed = std::binary_search(reached.begin(), reached.end(), spec.control);
        EXPECT_EQ(tabbed, spec.kind != Kind::Label) << spec.name;
        if (spec.kind == Kind::List) {
            EXPECT_FALSE(spec.readerName.empty()) << spec.name;
        }
        if (spec.kind == Kind::Label || spec.kind == Kind::Button) {
            EXPECT_FALSE(spec.text.empty()) << spec.name;
        }
    }
    EXPECT_EQ(layout::SpecOf(layout::kDayFieldLabel).kind, Kind::Label);
}

// Only the controls laid out against the right or bottom edge follow the window's size.
TEST(MainControls, TheListsAndButtonsFollowTheWindowTheRestStays) {
    for (const ControlSpec& spec : layout::kControls) {
        const bool follows = spec.kind == Kind::List || spec.kind == Kind::Button;
        EXPECT_EQ(layout::Anchored(spec), follows) << spec.name;
    }
}

// The folders come in their order, each joined by the platform; a place the platform calls
// the same as an earlier one (here: the same but for case) is given once.
TEST(HelpPlaces, TheFoldersComeInOrderEachPlaceOnce) {
    const JoinPath join = [](std::u16string_view folder, std::u16string_view relative) {
        return std::u16string(folder) + u'|' + std::u16string(relative);
    };
    const SamePath sameButCase = [](std::u16string_view one, std::u16string_view other) {
        const auto lower = [](char16_t c) {
            return c < 128 ? static_cast<char16_t>(std::tolower(c)) : c;
        };
        return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                          [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
    };
    const std::u16string name = u"Solvane-Hilfe.pdf";
    const std::u16string doc = DocFolderFromProgram() + u'/' + name;
    struct Case {
        std::u16string_view start, program;
        std::vector<std::u16string> expected;
    };
    const std::vector<Case> cases = {
        {u"S", u"P", {u"S|" + name, u"P|" + name, u"P|" + doc}},
        {u"", u"P", {u"P|" + name, u"P|" + doc}},
        {u"S", u"", {u"S|" + name}},
        {u"", u"", {}},
        {u"p", u"P", {u"p|" + name, u"P|" + doc}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpFileCandidates(c.start, c.program, join, sameButCase), c.expected)
            << std::string(c.start.begin(), c.start.end());
    }
    EXPECT_EQ(DocFolderFromProgram().find(u'\\'), std::u16string::npos);
}

}  // namespace
}  // namespace solvane::ui
