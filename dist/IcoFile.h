// The Windows icon file (.ico): several square pictures of one icon in one file, from which
// Windows takes the size it shows (title bar, task bar, Explorer, Start menu).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace solvane::dist {

// The bytes of an .ico file holding `images` in the order given. Each image must be square,
// 1 to 256 pixels wide, and each size may occur once; otherwise the result is empty.
// Pictures under 256 pixels are stored as 32-bit bitmaps with alpha and the one-bit mask
// (transparent where alpha is 0), which every resource compiler and Windows version reads;
// the 256-pixel picture is stored as PNG, the form Windows expects at that size.
[[nodiscard]] QByteArray MakeIcoFile(const QList<QImage>& images);

}  // namespace solvane::dist
