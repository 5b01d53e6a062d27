// The program icon: an envelope with a small clock, drawn at start-up.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace solvane::ui {

[[nodiscard]] QPixmap DrawAppIcon(int size);
[[nodiscard]] QIcon AppIcon();

}  // namespace solvane::ui
