/*
 * Draws the program icon with painter calls instead of loading an image. AppIcon collects one
 * pixmap per size from DrawAppIcon, which scales its painter from grid units to pixels before
 * PaintAppIcon draws. The envelope comes first, so that the clock covers its lower right corner.
 */
#include "ui/qt/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace solvane::qt {

namespace {

// Everything is drawn on the 32-unit grid and scaled, so each size is drawn sharp.
void DrawEnvelope(QPainter& p) {
    const QRectF body(2, 7, 26, 18);
    p.setPen(QPen(QColor(60, 60, 90), 1.5));
    p.setBrush(QColor(250, 246, 225));
    p.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), body.top() + 10);
    flap.lineTo(body.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

void DrawClock(QPainter& p) {
    const QPointF centre(23, 23);
    p.setPen(QPen(QColor(20, 60, 140), 1.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(centre, 7.5, 7.5);
    p.setPen(QPen(QColor(128, 0, 128), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -5));  // minute hand at twelve
    p.drawLine(centre, centre + QPointF(3.5, 1.5));
}

}  // namespace

void PaintAppIcon(QPainter& painter) {
    DrawEnvelope(painter);
    DrawClock(painter);
}

QPixmap DrawAppIcon(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The double keeps the factor fractional: size 48 gives 1.5, where whole-number division would
    // give 1.
    p.scale(size / double{kAppIconGrid}, size / double{kAppIconGrid});
    PaintAppIcon(p);
    return pixmap;
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(DrawAppIcon(size));
    }
    return icon;
}

}  // namespace solvane::qt
