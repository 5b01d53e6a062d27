// Writes the program icon, drawn by the window's own icon code: into a hicolor icon theme
// folder as a PNG for every size given and one scalable SVG, or into one Windows icon file
// that holds every size given.
//
//   solvane-make-icons HICOLOR_FOLDER SIZE...
//     -> HICOLOR_FOLDER/<size>x<size>/apps/solvane.png, HICOLOR_FOLDER/scalable/apps/solvane.svg
//   solvane-make-icons --ico FILE SIZE...
//     -> FILE (.ico)
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "dist/IcoFile.h"
#include "ui/qt/AppIcon.h"

namespace {

bool WritePng(const QDir& root, int size) {
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = root.filePath(folder + QStringLiteral("/solvane.png"));
    return root.mkpath(folder) && solvane::qt::DrawAppIcon(size).save(path, "PNG");
}

bool WriteSvg(const QDir& root) {
    const QString folder = QStringLiteral("scalable/apps");
    if (!root.mkpath(folder)) {
        return false;
    }
    QSvgGenerator svg;
    svg.setFileName(root.filePath(folder + QStringLiteral("/solvane.svg")));
    svg.setSize(QSize(solvane::qt::kAppIconGrid, solvane::qt::kAppIconGrid));
    svg.setViewBox(QRect(0, 0, solvane::qt::kAppIconGrid, solvane::qt::kAppIconGrid));
    svg.setTitle(QStringLiteral("Solvane"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    solvane::qt::PaintAppIcon(painter);
    return painter.end();
}

// The sizes named on the command line from `first` on; empty when one is not a number
// above 0.
QList<int> Sizes(int argc, char** argv, int first) {
    QList<int> sizes;
    for (int i = first; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0) {
            return {};
        }
        sizes.append(size);
    }
    return sizes;
}

bool WriteIco(const QString& path, const QList<int>& sizes) {
    QList<QImage> images;
    for (int size : sizes) {
        images.append(solvane::qt::DrawAppIcon(size).toImage());
    }
    const QByteArray bytes = solvane::dist::MakeIcoFile(images);
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
    // A build machine has no display; the drawing needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const bool ico = argc > 1 && qstrcmp(argv[1], "--ico") == 0;
    if (argc < (ico ? 4 : 3)) {
        std::fprintf(stderr,
                     "usage: solvane-make-icons HICOLOR_FOLDER SIZE...\n"
                     "       solvane-make-icons --ico FILE SIZE...\n");
        return 2;
    }
    if (ico) {
        const QList<int> sizes = Sizes(argc, argv, 3);
        if (!WriteIco(QString::fromLocal8Bit(argv[2]), sizes)) {
            std::fprintf(stderr, "solvane-make-icons: could not write the icon file %s\n", argv[2]);
            return 1;
        }
        return 0;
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
