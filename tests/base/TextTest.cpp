#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/support/MailFiles.h"

namespace solvane {
namespace {

// The program's decoding against the test's own table, and back.
TEST(Windows1252, EveryByteMapsToOneCharacterAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::u16string text;
    AppendWindows1252(text, all);
    ASSERT_EQ(text.size(), all.size());
    EXPECT_EQ(text, testing::DecodeWindows1252(all));
    EXPECT_EQ(testing::EncodeWindows1252(text), all);

    struct Case {
        unsigned char byte;
        char16_t character;
    };
    const std::vector<Case> cases = {
        {0x41, u'A'},      {0x80, u'\u20ac'}, {0x81, u'\u0081'}, {0x8a, u'\u0160'},
        {0x8d, u'\u008d'}, {0x8f, u'\u008f'}, {0x90, u'\u0090'}, {0x9d, u'\u009d'},
        {0x9f, u'\u0178'}, {0xa0, u'\u00a0'}, {0xe4, u'\u00e4'}, {0xff, u'\u00ff'},
    };
    for (const Case& c : cases) EXPECT_EQ(text[c.byte], c.character) << int{c.byte};

    std::u16string appended = u"x\u4e2d";
    AppendWindows1252(appended, all);
    AppendWindows1252(appended, "");
    EXPECT_EQ(appended, u"x\u4e2d" + text);
}

// Names that are no valid UTF-8 must lead back to the same bytes, or a listed mail could
// not be opened again.
TEST(FileNames, SurviveTheRoundTripThroughUtf16) {
    struct Case {
        std::string bytes;
        std::u16string wide;
    };
    const std::vector<Case> cases = {
        {"M\xc3\xa4rz \xe2\x82\xac \xf0\x9d\x84\x9e", u"März € \U0001D11E"},
        {"K\xe4se.eml", u"K\xdce4se.eml"},
        {"\xc3\x28", u"\xdcc3("},                           // lead byte without continuation
        {"\xe2\x82", u"\xdce2\xdc82"},                      // cut short
        {"\xc0\xaf", u"\xdcc0\xdcaf"},                      // overlong '/'
        {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},            // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},  // above U+10FFFF
        {"\xff\xfe", u"\xdcff\xdcfe"},
    };
    for (const Case& c : cases) {
        const std::u16string wide = WidenName(c.bytes);
        EXPECT_EQ(wide, c.wide) << c.bytes;
        EXPECT_EQ(NarrowName(wide), c.bytes) << c.bytes;
    }
}

}  // namespace
}  // namespace solvane
