// The program icon: an envelope with a small clock, drawn at start-up. The icons that are
// installed for the desktop (dist/) are made from the same drawing.
#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace solvane::qt {

// The grid the icon is drawn on, in painter units: 32 × 32.
inline constexpr int kAppIconGrid = 32;

// Paints the icon onto `painter` in grid units; scale the painter to get another size.
void PaintAppIcon(QPainter& painter);
[[nodiscard]] QPixmap DrawAppIcon(int size);
[[nodiscard]] QIcon AppIcon();

}  // namespace solvane::qt
