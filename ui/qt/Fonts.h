// The fonts of the windows. The faces the layout was drawn with are asked for first. Where
// they are missing (on Linux they always are) Liberation Sans stands in: it has Arial's
// widths, so texts take the room the layout gives them. Without it DejaVu Sans does, which
// runs wider. Qt's font fallback supplies any character the chosen face lacks (DejaVu Sans
// covers most scripts), so a list shows every character of a path.
#pragma once

#include <QColor>
#include <QFont>

namespace solvane::qt {

// "Arial Unicode MS" at `pixels` height.
[[nodiscard]] QFont UnicodeFont(int pixels, bool bold = false);
// "MS Sans Serif" at `pixels` height.
[[nodiscard]] QFont DialogFont(int pixels, bool bold = false);

inline constexpr QColor kPurple{128, 0, 128};

}  // namespace solvane::qt
