/*
 * Shrinks a window to the area before shifting it inside; with the reduced size, std::clamp's
 * upper bound can't fall below its lower.
 */
#include "ui/shared/WindowPlace.h"

#include <algorithm>

namespace solvane::ui {

ScreenBox FitOnScreen(ScreenBox window, ScreenBox area) {
    const int width = std::min(window.width, area.width);
    const int height = std::min(window.height, area.height);
    return {std::clamp(window.left, area.left, area.left + area.width - width),
            std::clamp(window.top, area.top, area.top + area.height - height), width, height};
}

}  // namespace solvane::ui
