#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/LineStore.h"

namespace solvane {
namespace {

std::vector<std::string> LinesOf(const LineStore<char>& store) {
    std::vector<std::string> lines;
    store.ForEach([&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Every line comes back as it was added, by number and in order, empty ones included; sorted,
// in byte order (a byte above 0x7F after every ASCII one, as the file systems' UTF-8 names
// sort), the same lines whatever order they came in.
TEST(LineStore, KeepsItsLinesAndSortsThemByByte) {
    const std::vector<std::vector<std::string>> orders = {
        {"b.eml", "", "a.eml", "\xc3\xa4.eml", "Z.eml", "a", "a.eml.bak"},
        {"", "Z.eml", "a", "a.eml", "a.eml.bak", "b.eml", "\xc3\xa4.eml"},  // sorted already
        {"\xc3\xa4.eml", "b.eml", "a.eml.bak", "a.eml", "a", "Z.eml", ""},  // backwards
        {"only"},
        {},
    };
    for (const std::vector<std::string>& lines : orders) {
        LineStore<char> store;
        std::size_t characters = 0;
        for (const std::string& line : lines) {
            store.Add(line);
            characters += line.size();
        }
        ASSERT_EQ(store.size(), lines.size());
        EXPECT_EQ(store.empty(), lines.empty());
        EXPECT_EQ(store.characters(), characters);
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(store[i], lines[i]) << i;
        EXPECT_EQ(LinesOf(store), lines);

        store.Sort();
        std::vector<std::string> sorted = lines;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(LinesOf(store), sorted);
        for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(store[i], sorted[i]) << i;
        EXPECT_EQ(store.characters(), characters);

        store.Release();
        EXPECT_TRUE(store.empty());
        EXPECT_EQ(store.characters(), 0u);
    }
}

}  // namespace
}  // namespace solvane
