#include "ui/shared/MainLayout.h"

#include <algorithm>

#include "ui/shared/MainControls.h"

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

ScreenBox AnchorControl(Control control, ScreenBox design, unsigned edges, Size grow,
                        HeightGivenUp given) {
    if (grow.height >= 0) return Anchor(design, edges, grow);
    ScreenBox placed = Anchor(design, edges, {grow.width, 0});
    switch (control) {
        case Control::TntMemo1:
            placed.height = design.height - given.fileList;
            break;
        case Control::TntMemo2:
            placed.top = design.top - given.fileList;
            placed.height = design.height - given.resultList;
            break;
        case Control::Fortschritt:  // in the gap above the result list, which it follows
            placed.top = design.top - given.fileList;
            break;
        default:
            if ((edges & kBottom) != 0) {
                placed.top = design.top - given.fileList - given.resultList - given.beyond;
            }
            break;
    }
    placed.height = std::max(placed.height, 0);
    return placed;
}

}  // namespace solvane::ui::layout
