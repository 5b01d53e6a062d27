#include "ui/qt/Fonts.h"

#include <QStringList>

namespace solvane::qt {

namespace {

QFont MakeFont(const QString& face, int pixels, bool bold) {
    QFont font;
    font.setFamilies({face, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont UnicodeFont(int pixels, bool bold) {
    return MakeFont(QStringLiteral("Arial Unicode MS"), pixels, bold);
}

QFont DialogFont(int pixels, bool bold) {
    return MakeFont(QStringLiteral("MS Sans Serif"), pixels, bold);
}

}  // namespace solvane::qt
