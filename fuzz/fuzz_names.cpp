// File names from other systems: any byte string is a possible name on Linux. Widening a
// name for the lists and narrowing it again for the file calls must give back the very same
// bytes, or a restore pass would miss the file or hit another one. Also runs the mail-file
// mask over the widened name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "files/MailFileCollection.h"
#include "fuzz/FuzzSupport.h"

namespace {

using solvane::fuzz::Require;

bool EndsWithEmlIgnoringCase(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    static constexpr std::string_view kLower = ".eml";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = tail[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kLower[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name = solvane::fuzz::AsBytes(data, size);
    const std::u16string wide = solvane::WidenName(name);
    Require(solvane::NarrowName(wide) == name, "a name survives widening and narrowing");
    Require(solvane::MatchesMask(wide, u"*.eml") == EndsWithEmlIgnoringCase(name),
            "*.eml matches exactly the names ending in .eml, case ignored");

    // Lists and typed lines can hold any UTF-16 text; narrowing it must not fail.
    const std::u16string typed = solvane::fuzz::AsUtf16(name);
    (void)solvane::NarrowName(typed);
    (void)solvane::MatchesMask(typed, u"*.eml");
    return 0;
}
