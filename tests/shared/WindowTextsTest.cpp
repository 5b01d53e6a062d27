// The message an error shows, the same in both windows.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "ui/shared/WindowTexts.h"

namespace solvane::ui::texts {
namespace {

// The program's messages and the file names in them are UTF-8; a name in another encoding
// shows its stray bytes as U+FFFD, never as other letters.
TEST(FailureText, IsTheErrorsTextReadAsUtf8) {
    struct Case {
        std::string what;
        std::u16string shown;
    };
    const Case cases[] = {
        {"Zugriff verweigert", u"Zugriff verweigert"},
        {"/mail/M\xC3\xA4rz.eml: gesperrt", u"/mail/M\u00E4rz.eml: gesperrt"},
        {"/mail/M\xE4rz.eml", u"/mail/M\uFFFDrz.eml"},  // Latin-1
        {"\xF0\x9F\x93\xA7", u"\U0001F4E7"},
        {"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureText(std::make_exception_ptr(std::runtime_error(c.what))), c.shown)
            << c.what;
    }
    EXPECT_EQ(FailureText(std::make_exception_ptr(42)), kUnknownError);
}

}  // namespace
}  // namespace solvane::ui::texts
