/*
 * Supplies a label's text from its table entry; the product name alone gets the version appended,
 * without a separator.
 */
#include "ui/shared/AboutLayout.h"

#include "solvane/Version.h"

namespace solvane::ui::layout {

std::u16string AboutText(const AboutLabelSpec& spec) {
    std::u16string text(spec.text);
    if (spec.label == AboutLabel::ProductName) {
        const std::string_view version = kVersion;
        text.append(version.begin(), version.end());  // ASCII
    }
    return text;
}

}  // namespace solvane::ui::layout
