// Writes the program icon into a hicolor icon theme folder, drawn by the window's own icon
// code: a PNG for every size given and one scalable SVG.
//
//   solvane-make-icons HICOLOR_FOLDER SIZE...
//     -> HICOLOR_FOLDER/<size>x<size>/apps/solvane.png, HICOLOR_FOLDER/scalable/apps/solvane.svg
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "ui/AppIcon.h"

namespace {

bool WritePng(const QDir& root, int size) {
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = root.filePath(folder + QStringLiteral("/solvane.png"));
    return root.mkpath(folder) && solvane::ui::DrawAppIcon(size).save(path, "PNG");
}

bool WriteSvg(const QDir& root) {
    const QString folder = QStringLiteral("scalable/apps");
    if (!root.mkpath(folder)) {
        return false;
    }
    QSvgGenerator svg;
    svg.setFileName(root.filePath(folder + QStringLiteral("/solvane.svg")));
    svg.setSize(QSize(solvane::ui::kAppIconGrid, solvane::ui::kAppIconGrid));
    svg.setViewBox(QRect(0, 0, solvane::ui::kAppIconGrid, solvane::ui::kAppIconGrid));
    svg.setTitle(QStringLiteral("Solvane"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    solvane::ui::PaintAppIcon(painter);
    return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
    // A build machine has no display; the drawing needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: solvane-make-icons HICOLOR_FOLDER SIZE...\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = WriteSvg(root);
    for (int i = 2; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&isNumber);
        ok = isNumber && size > 0 && WritePng(root, size) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "solvane-make-icons: could not write the icons to %s\n", argv[1]);
    }
    return ok ? 0 : 1;
}
