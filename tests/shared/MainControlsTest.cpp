// What both windows build from one table: the main window's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// Tab reaches every control that takes the focus once, and no label or progress bar; a list
// or the progress bar has no text of its own and needs a name a screen reader speaks, a
// label or button speaks its text.
TEST(MainControls, TabReachesEveryInputOnceAndEachIsNamed) {
    std::vector<Control> reached(layout::kTabOrder.begin(), layout::kTabOrder.end());
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(std::adjacent_find(reached.begin(), reached.end()), reached.end());
    for (const ControlSpec& spec : layout::kControls) {
        const bool tabbed = std::binary_search(reached.begin(), reached.end(), spec.control);
        EXPECT_EQ(tabbed, spec.kind != Kind::Label && spec.kind != Kind::ProgressBar) << spec.name;
        if (spec.kind == Kind::List || spec.kind == Kind::ProgressBar) {
            EXPECT_FALSE(spec.readerName.empty()) << spec.name;
        }
        // The hint's label alone starts empty (and hidden): it speaks only once there is one.
        if ((spec.kind == Kind::Label && spec.control != Control::HinweisLabel) ||
            spec.kind == Kind::Button) {
            EXPECT_FALSE(spec.text.empty()) << spec.name;
        }
    }
    EXPECT_EQ(layout::SpecOf(layout::kDayFieldLabel).kind, Kind::Label);
}

// Only the controls laid out against the right or bottom edge follow the window's size; the
// progress bar keeps its gap above the result list.
TEST(MainControls, TheListsAndButtonsFollowTheWindowTheRestStays) {
    const layout::Place& results = layout::SpecOf(Control::TntMemo2).place;
    const layout::Place& bar = layout::SpecOf(Control::Fortschritt).place;
    EXPECT_EQ(bar.edges, results.edges);
    EXPECT_EQ(bar.box.left, results.box.left);
    EXPECT_EQ(bar.box.width, results.box.width);
    EXPECT_LT(bar.box.top + bar.box.height, results.box.top);
    for (const ControlSpec& spec : layout::kControls) {
        // The hint's label stands in the row below the bottom buttons and follows them.
        const bool follows = spec.kind == Kind::List || spec.kind == Kind::Button ||
                             spec.kind == Kind::ProgressBar ||
                             spec.control == Control::HinweisLabel;
        EXPECT_EQ(layout::Anchored(spec), follows) << spec.name;
    }
    const layout::Place& hint = layout::SpecOf(Control::HinweisLabel).place;
    const layout::Place& button = layout::SpecOf(Control::OrdnerWaehlenButton).place;
    EXPECT_EQ(hint.edges, button.edges);
    EXPECT_GT(hint.box.top, button.box.top + button.box.height);
    EXPECT_LE(hint.box.top + hint.box.height, layout::kDesignClientSize.height);
}

// Work locks the folder button, both pass buttons, the day field and two commands of the
// "Datei" menu, each once; what it locks can be locked (no label, no list).
TEST(MainControls, WorkLocksInputsThatTakeInputAndTheFileMenusCommands) {
    std::set<Control> controls;
    std::set<layout::Command> commands;
    for (const layout::Lockable& what : layout::kLockables) {
        if (const auto* control = std::get_if<Control>(&what)) {
            const Kind kind = layout::SpecOf(*control).kind;
            EXPECT_TRUE(kind == Kind::Button || kind == Kind::DayField)
                << layout::SpecOf(*control).name;
            EXPECT_TRUE(controls.insert(*control).second) << layout::SpecOf(*control).name;
        } else {
            const layout::Command command = std::get<layout::Command>(what);
            const auto& items = layout::kDateiItems;
            EXPECT_NE(
                std::find_if(items.begin(), items.end(),
                             [&](const layout::MenuItem& item) { return item.command == command; }),
                items.end());
            EXPECT_TRUE(commands.insert(command).second);
        }
    }
    EXPECT_EQ(std::get<Control>(layout::LockableOf(Input::Threshold)), Control::SpinEdit1);
    EXPECT_EQ(std::get<layout::Command>(layout::LockableOf(Input::ReportCommand)),
              layout::Command::BerichtSpeichern1);
    EXPECT_EQ(std::get<Control>(layout::LockableOf(Input::FolderButton)),
              Control::OrdnerWaehlenButton);
    EXPECT_FALSE(layout::SpecOf(Control::SpinEdit1).toolTip.empty());
}

}  // namespace
}  // namespace solvane::ui
