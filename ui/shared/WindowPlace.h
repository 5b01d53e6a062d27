// Where a window opens: the place it was laid out for where that lies on the screen's free
// area (the screen less the desktop's panels), otherwise moved onto it, and made smaller
// where the area is smaller than the window (a small screen, or a large scale factor).
#pragma once

namespace solvane::ui {

struct ScreenBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

[[nodiscard]] ScreenBox FitOnScreen(ScreenBox window, ScreenBox area);

}  // namespace solvane::ui
