/*
 * Places a control for a resized client area, working out the horizontal and vertical axes
 * independently of each other.
 */
#include "ui/shared/MainLayout.h"

#include <algorithm>

namespace solvane::ui::layout {

ScreenBox Anchor(ScreenBox design, unsigned edges, Size grow) {
    ScreenBox placed = design;
    if ((edges & kRight) != 0) {
        if ((edges & kLeft) != 0) {
            placed.width += grow.width;
        } else {
            // Held to the right edge alone, the control keeps its width: left 485 with a growth of
            // 100 becomes 585.
            placed.left += grow.width;
        }
    }
    if ((edges & kBottom) != 0) {
        if ((edges & kTop) != 0) {
            placed.height += grow.height;
        } else {
            placed.top += grow.height;
        }
    }
    placed.width = std::max(placed.width, 0);
    placed.height = std::max(placed.height, 0);
    return placed;
}

}  // namespace solvane::ui::layout
