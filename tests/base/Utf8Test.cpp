#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Utf8.h"

namespace solvane {
namespace {

// The one walk from UTF-16 to UTF-8, with each policy for a lone surrogate: a name's byte
// (Linux names), its own three bytes (Windows names), U+FFFD (the report). Everything but a
// lone surrogate comes out the same under all three.
TEST(Utf16ToUtf8, EachPolicyWritesALoneSurrogateItsOwnWay) {
    struct Case {
        std::u16string_view text;
        std::string_view asByte;
        std::string_view encoded;
        std::string_view replaced;
    };
    const std::vector<Case> cases = {
        {u"", "", "", ""},
        {u"Post.eml", "Post.eml", "Post.eml", "Post.eml"},
        {u"M\u00e4rz \u20ac", "M\xc3\xa4rz \xe2\x82\xac", "M\xc3\xa4rz \xe2\x82\xac",
         "M\xc3\xa4rz \xe2\x82\xac"},
        {u"\U0001D11E", "\xf0\x9d\x84\x9e", "\xf0\x9d\x84\x9e", "\xf0\x9d\x84\x9e"},  // a pair
        {u"K\xdce4se", "K\xe4se", "K\xed\xb3\xa4se", "K\xef\xbf\xbdse"},  // an escaped byte
        {u"\xdc7f", "?", "\xed\xb1\xbf", "\xef\xbf\xbd"},                 // below the escaped bytes
        {u"\xd800x", "?x", "\xed\xa0\x80x", "\xef\xbf\xbdx"},             // a high one, no partner
        {u"a\xd800", "a?", "a\xed\xa0\x80", "a\xef\xbf\xbd"},             // ... at the end
        {u"\xdc80\xd800", "\x80?", "\xed\xb2\x80\xed\xa0\x80",  // a pair in the wrong order
         "\xef\xbf\xbd\xef\xbf\xbd"},
        {u"\xd800\xd800\xdc00", "?\xf0\x90\x80\x80", "\xed\xa0\x80\xf0\x90\x80\x80",
         "\xef\xbf\xbd\xf0\x90\x80\x80"},  // a high one before a pair
    };
    for (const Case& c : cases) {
        std::string asByte = "<";
        AppendUtf8Of(asByte, c.text, LoneSurrogate::Byte);
        EXPECT_EQ(asByte, "<" + std::string(c.asByte));
        std::string encoded;
        AppendUtf8Of(encoded, c.text, LoneSurrogate::Encoded);
        EXPECT_EQ(encoded, c.encoded);
        std::string replaced;
        AppendUtf8Of(replaced, c.text, LoneSurrogate::Replaced);
        EXPECT_EQ(replaced, c.replaced);

        // What Encoded writes reads back as the same units where surrogates are allowed.
        std::u16string back;
        AppendUtf8AsUtf16(back, encoded, /*surrogates=*/true, StrayByte::Escaped);
        EXPECT_EQ(back, c.text);
    }
}

// The way in: a byte that starts no sequence is kept for a name, and replaced in a message;
// the low half of a pair that looks like a kept byte (U+10080) stays what it is in both.
TEST(Utf8ToUtf16, AStrayByteIsKeptForANameAndReplacedInAMessage) {
    struct Case {
        std::string_view bytes;
        std::u16string_view escaped;
        std::u16string_view replaced;
    };
    const std::vector<Case> cases = {
        {"Post", u"Post", u"Post"},
        {"K\xe4se", u"K\xdce4se", u"K\xfffdse"},
        {"\xf0\x90\x82\x80", u"\xd800\xdc80", u"\xd800\xdc80"},          // U+10080
        {"\xe2\x82", u"\xdce2\xdc82", u"\xfffd\xfffd"},                  // cut short
        {"\xed\xa0\x80", u"\xdced\xdca0\xdc80", u"\xfffd\xfffd\xfffd"},  // an encoded surrogate
    };
    for (const Case& c : cases) {
        std::u16string escaped;
        AppendUtf8AsUtf16(escaped, c.bytes, /*surrogates=*/false, StrayByte::Escaped);
        EXPECT_EQ(escaped, c.escaped) << c.bytes;
        std::u16string replaced;
        AppendUtf8AsUtf16(replaced, c.bytes, /*surrogates=*/false, StrayByte::Replaced);
        EXPECT_EQ(replaced, c.replaced) << c.bytes;
    }
}

}  // namespace
}  // namespace solvane
