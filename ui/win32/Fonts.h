// The fonts of the windows. The faces the layout was drawn with are asked for first; where
// one isn't installed the next that is stands in.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "ui/shared/WindowPlace.h"

namespace solvane::win32 {

enum class Face {
    // "Arial Unicode MS"; else Arial, which has its widths; else Liberation Sans (Arial's
    // widths, under Wine); else Tahoma, which Windows links to fonts of the other scripts.
    Unicode,
    // The lists: "Arial Unicode MS"; else Segoe UI or Tahoma, whose linked fonts show every
    // character of a path.
    UnicodeList,
    // "MS Sans Serif"; else Microsoft Sans Serif, else Tahoma.
    Dialog,
};

// The face name that `face` gives on this system.
[[nodiscard]] std::wstring FaceName(Face face);

struct DeleteFont {
    void operator()(HFONT font) const { DeleteObject(font); }
};
// A font that is deleted when it goes; the controls that show it must have gone first.
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, DeleteFont>;

// A font of character height `pixels` (at 96 dpi).
[[nodiscard]] OwnedFont MakeFont(Face face, int pixels, bool bold = false);

// The width a label needs for `text` in `font`, in pixels.
[[nodiscard]] int TextWidth(HFONT font, std::wstring_view text);
// The height of a line of `font`, in pixels.
[[nodiscard]] int TextHeight(HFONT font);

inline constexpr COLORREF kPurple = RGB(128, 0, 128);

// The layout's measures are pixels at 96 dpi; on a screen of another resolution they grow
// or shrink with it, so that texts and controls keep their proportions.
class Scale {
  public:
    Scale();
    [[nodiscard]] int operator()(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    // A box's edges each scaled, so that boxes side by side stay side by side.
    [[nodiscard]] ui::ScreenBox Box(const ui::ScreenBox& box) const {
        const int left = (*this)(box.left), top = (*this)(box.top);
        return {left, top, (*this)(box.left + box.width) - left,
                (*this)(box.top + box.height) - top};
    }

  private:
    int dpi_;
};

}  // namespace solvane::win32
