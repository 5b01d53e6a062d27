// The lines the windows' lists hold, apart from any toolkit.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ui/shared/Work.h"

namespace solvane::ui {
namespace {

// A long list keeps its lines in chunks; every line is found again, in order, across the
// chunks it was added in and those taken over from other lists, moved or copied.
TEST(LineList, FindsEveryLineAcrossItsChunks) {
    const auto line = [](std::size_t i) {
        return u"/mail/" + std::u16string(i % 700, u'x') + u"/" +
               std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    };
    LineList list;
    std::vector<std::u16string> expected;
    std::size_t next = 0;
    const auto add = [&](LineList& to, std::size_t count) {
        for (std::size_t end = next + count; next < end; ++next) {
            expected.push_back(next % 50 == 0 ? std::u16string() : line(next));
            to.Add(expected.back());
        }
    };
    add(list, 1500);
    LineList few;  // one chunk, hardly filled: its lines are copied
    add(few, 3);
    list.Append(std::move(few));
    LineList many;  // full chunks, moved, and a last one copied
    add(many, 400);
    list.Append(std::move(many));
    list.Append(LineList());
    add(list, 1);
    const std::u16string longest(3 * LineList::kLargestChunk, u'L');  // more than a chunk holds
    list.Add(longest);
    expected.push_back(longest);

    ASSERT_EQ(list.size(), expected.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i], expected[i]) << i;
        characters += expected[i].size();
    }
    EXPECT_EQ(list.characters(), characters);
    std::vector<std::u16string> seen;
    list.ForEach([&seen](std::u16string_view l) { seen.emplace_back(l); });
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace solvane::ui
