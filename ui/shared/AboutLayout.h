// The about box as both windows build it: its size, the panel, the labels (text, font,
// place) and the OK button; pixels at 96 dpi. Only how a label or button is made and how a
// text is measured is toolkit code.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui/shared/MainLayout.h"
#include "ui/shared/WindowTexts.h"

namespace solvane::ui::layout {

inline constexpr Size kAboutClientSize{338, 238};
// The labels lie inside the panel, in its coordinates.
inline constexpr ScreenBox kAboutPanel{8, 8, 321, 193};
inline constexpr ScreenBox kAboutOkButton{131, 206, 75, 25};

// The box's fonts, all "MS Sans Serif": the box's own for the lower lines and the button,
// the product's name in bold, and the title lines and "Freeware" in bold.
enum class AboutFont { Box, Product, Title };
inline constexpr std::size_t kAboutFontCount = 3;
inline constexpr std::array<int, kAboutFontCount> kAboutFontPixels{11, 16, 13};
[[nodiscard]] constexpr bool IsBold(AboutFont font) {
    return font != AboutFont::Box;
}

// The labels in the order they are made; a window keeps them in this order.
enum class AboutLabel { ProductName, Label3, Label4, Version, Copyright, Label2, Label1 };
inline constexpr std::size_t kAboutLabelCount = 7;

struct AboutLabelSpec {
    AboutLabel label;
    const char* name;  // the object name the tests find it by
    std::u16string_view text;
    AboutFont font;
    Point at;  // the label's top left corner in the panel
    // A line that stands centred on the middle of the width it was drawn with, whatever the
    // width of its text; 0 for one that starts at `at`.
    int drawnWidth = 0;
};

inline constexpr std::array<AboutLabelSpec, kAboutLabelCount> kAboutLabels{{
    {AboutLabel::ProductName, "ProductName", texts::kAboutProduct, AboutFont::Product, {34, 17}},
    {AboutLabel::Label3, "Label3", texts::kAboutLabel3, AboutFont::Title, {35, 50}},
    {AboutLabel::Label4, "Label4", texts::kAboutLabel4, AboutFont::Title, {39, 75}},
    {AboutLabel::Version, "Version", texts::kAboutVersion, AboutFont::Title, {127, 106}},
    {AboutLabel::Copyright, "Copyright", texts::kAboutCopyright, AboutFont::Box, {52, 139}, 218},
    {AboutLabel::Label2, "Label2", texts::kAboutMail, AboutFont::Box, {97, 156}, 134},
    {AboutLabel::Label1, "Label1", texts::kAboutInternet, AboutFont::Box, {103, 171}, 118},
}};

// A label's text: the product's name is followed by the program's version.
[[nodiscard]] std::u16string AboutText(const AboutLabelSpec& spec);

// Where a label whose text is `textWidth` wide starts, each of the table's measures passed
// through `px` (a window's scale, 1 : 1 where the toolkit scales itself).
template <typename Scale>
[[nodiscard]] constexpr int AboutLabelLeft(const AboutLabelSpec& spec, int textWidth,
                                           const Scale& px) {
    if (spec.drawnWidth == 0) return px(spec.at.x);
    return px(spec.at.x) + (px(spec.drawnWidth) - textWidth) / 2;
}

}  // namespace solvane::ui::layout
