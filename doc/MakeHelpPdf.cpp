// Makes the help PDF from its Markdown source with Qt's own PDF writer: A4 pages with a page
// number at the foot of each.
//
//   solvane-make-help SOURCE.md OUTPUT.pdf
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

#include "solvane/Version.h"

namespace {

constexpr int kResolution = 300;  // dots per inch of the page layout

// Markdown gives headings no room above them; a chapter should stand apart from the text
// before it.
void SpaceHeadings(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() == 0) {
            continue;
        }
        format.setTopMargin(format.headingLevel() == 1 ? 0 : 14);
        format.setBottomMargin(6);
        QTextCursor(block).setBlockFormat(format);
    }
}

bool MakePdf(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    SpaceHeadings(document);

    QPdfWriter writer(target);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Solvane – Hilfe"));
    writer.setCreator(QStringLiteral("Solvane ") + QString::fromLatin1(solvane::kVersion));
    document.print(&writer);
    return QFile::exists(target);
}

}  // namespace

int main(int argc, char** argv) {
    // A build machine has no display; fonts and layout need none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: solvane-make-help SOURCE.md OUTPUT.pdf\n");
        return 2;
    }
    if (!MakePdf(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "solvane-make-help: could not make %s from %s\n", argv[2], argv[1]);
        return 1;
    }
    return 0;
}
