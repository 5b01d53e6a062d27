// Makes the help PDF from its Markdown source with Qt's own PDF writer: A4 pages with a page
// number at the foot of each, a short table of contents after the title, the pictures of the
// window that the source shows (PNG files from PICTURE_FOLDER), an outline of its sections
// for the viewer's side bar, and no heading or picture left alone at the foot of a page.
// With SOURCE_DATE_EPOCH set the PDF carries that date, so that one source, one set of
// pictures and one set of fonts always give the same bytes.
//
//   solvane-make-help SOURCE.md PICTURE_FOLDER OUTPUT.pdf
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "doc/PdfOutline.h"
#include "solvane/Version.h"

namespace {

constexpr int kResolution = 300;             // dots per inch of the pages
constexpr double kWidestPicture = 440;       // pixels of a 96 dpi screen: 11.6 cm on paper
const QMarginsF kMarginsMm(20, 18, 20, 22);  // the foot holds the page number

// The document is laid out for the pages (their dots set its page size), but measures in
// its formats (margins, tab positions, picture sizes) are pixels of a 96 dpi screen, which
// the layout scales to the pages.
constexpr double kScreenDpi = 96;
double Mm(double millimetres) {  // in the formats' pixels
    return millimetres * kScreenDpi / 25.4;
}
double DotsMm(double millimetres) {  // on the pages
    return millimetres * kResolution / 25.4;
}

bool IsPicture(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat()) return true;
    }
    return false;
}

// Puts each picture the source names into the document, no wider than kWidestPicture, and
// centres it and the caption below it. False when a picture can't be read.
bool PlacePictures(QTextDocument& document, const QDir& folder) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!IsPicture(block)) continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.isValid()) continue;
            const QImage picture(folder.filePath(format.name()));
            if (picture.isNull()) {
                std::fprintf(stderr, "solvane-make-help: no picture %s in %s\n",
                             qPrintable(format.name()), qPrintable(folder.path()));
                return false;
            }
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            const double width = std::min<double>(picture.width(), kWidestPicture);
            format.setWidth(width);
            format.setHeight(width * picture.height() / picture.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
        for (const QTextBlock& centred : {block, block.next()}) {
            QTextBlockFormat format = centred.blockFormat();
            format.setAlignment(Qt::AlignHCenter);
            format.setTopMargin((centred == block ? 8 : 2));
            format.setBottomMargin((centred == block ? 2 : 10));
            QTextCursor(centred).setBlockFormat(format);
        }
    }
    return true;
}

// Markdown gives headings no room above them; a chapter should stand apart from the text
// before it.
void SpaceHeadings(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() == 0) continue;
        format.setTopMargin(format.headingLevel() == 1 ? 0 : (14));
        format.setBottomMargin((6));
        QTextCursor(block).setBlockFormat(format);
    }
}

std::vector<QTextBlock> Sections(const QTextDocument& document) {
    std::vector<QTextBlock> sections;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 2) sections.push_back(block);
    }
    return sections;
}

// After the title, a line "Inhalt" and one line per section with its page number at the
// right edge; the numbers are filled in once the pages are laid out. Gives the number of
// the first section's line.
int AddContents(QTextDocument& document, double textWidth) {
    const QTextBlock title = document.begin();
    QTextCursor cursor(title);
    cursor.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat line;
    line.setTabPositions({QTextOption::Tab(textWidth, QTextOption::RightTab)});
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat heading = line;
    heading.setTopMargin((10));
    heading.setBottomMargin((4));
    cursor.insertBlock(heading, bold);
    cursor.insertText(QStringLiteral("Inhalt"));
    const int first = cursor.block().blockNumber() + 1;
    for (const QTextBlock& section : Sections(document)) {
        cursor.insertBlock(line, plain);
        cursor.insertText(section.text() + QStringLiteral("\t0"));
    }
    QTextBlockFormat last = line;
    last.setBottomMargin((10));
    cursor.setBlockFormat(last);
    return first;
}

// Lays the whole document out again. The layout that follows a change of format lays out
// only part of it, and can leave blocks behind it unpositioned.
void LayOutAgain(QTextDocument& document) {
    document.markContentsDirty(0, document.characterCount());
    document.documentLayout()->documentSize();
}

double TopOf(const QTextDocument& document, const QTextBlock& block) {
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    return box.top() + (layout && layout->lineCount() > 0 ? layout->lineAt(0).y() : 0);
}

int PageOf(const QTextDocument& document, double y) {
    return static_cast<int>(std::floor(y / document.pageSize().height()));
}

// A heading or a picture whose next block starts on a later page moves to that page.
void KeepWithNext(QTextDocument& document) {
    for (bool moved = true; moved;) {
        moved = false;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            const QTextBlock next = block.next();
            if ((format.headingLevel() == 0 && !IsPicture(block)) || !next.isValid() ||
                format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore ||
                PageOf(document, TopOf(document, block)) ==
                    PageOf(document, TopOf(document, next))) {
                continue;
            }
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            LayOutAgain(document);
            moved = true;
            break;
        }
    }
}

// Writes each section's page into the contents; true when one changed.
bool FillContents(QTextDocument& document, int firstLine) {
    bool changed = false;
    int number = firstLine;
    for (const QTextBlock& section : Sections(document)) {
        const QTextBlock line = document.findBlockByNumber(number++);
        const QString page = QString::number(PageOf(document, TopOf(document, section)) + 1);
        const int tab = static_cast<int>(line.text().lastIndexOf(u'\t'));
        if (line.text().mid(tab + 1) == page) continue;
        QTextCursor cursor(line);
        cursor.setPosition(line.position() + tab + 1);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(page);
        changed = true;
    }
    return changed;
}

std::vector<solvane::doc::OutlineEntry> Outline(const QTextDocument& document) {
    std::vector<solvane::doc::OutlineEntry> outline;
    const double height = document.pageSize().height();
    for (const QTextBlock& section : Sections(document)) {
        const double top = TopOf(document, section);
        const int page = PageOf(document, top);
        outline.push_back({section.text(), page, (top - page * height) * 72.0 / kResolution});
    }
    return outline;
}

void PaintPages(QTextDocument& document, QPdfWriter& writer) {
    const QSizeF page = document.pageSize();
    QPainter painter(&writer);
    // The pictures are of a window: sharp edges and few colours, which JPEG would blur.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    QFont footer(QStringLiteral("DejaVu Sans"));
    footer.setPointSizeF(9);
    for (int number = 0; number < document.pageCount(); ++number) {
        if (number > 0) writer.newPage();
        const QRectF view(QPointF(0, number * page.height()), page);
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footer);
        painter.drawText(QRectF(0, page.height() - DotsMm(kMarginsMm.bottom()), page.width(),
                                DotsMm(kMarginsMm.bottom() / 2)),
                         Qt::AlignCenter, QString::number(number + 1));
    }
}

QByteArray MakePdf(const QString& source, const QDir& pictures) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    writer.setTitle(QStringLiteral("Solvane – Hilfe"));
    writer.setCreator(QStringLiteral("Solvane ") + QString::fromLatin1(solvane::kVersion));

    // Laid out for the pages themselves, in their dots.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    const QRect page = writer.pageLayout().fullRectPixels(kResolution);
    document.setPageSize(page.size());
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setLeftMargin(Mm(kMarginsMm.left()));
    frame.setTopMargin(Mm(kMarginsMm.top()));
    frame.setRightMargin(Mm(kMarginsMm.right()));
    frame.setBottomMargin(Mm(kMarginsMm.bottom()));
    document.rootFrame()->setFrameFormat(frame);

    SpaceHeadings(document);
    if (!PlacePictures(document, pictures)) return {};
    const int contents = AddContents(document, page.width() * kScreenDpi / kResolution -
                                                   Mm(kMarginsMm.left() + kMarginsMm.right()));
    // Filling in a page number never moves a line, but make sure of it.
    LayOutAgain(document);
    for (int round = 0; round < 3; ++round) {
        KeepWithNext(document);
        if (!FillContents(document, contents)) break;
        LayOutAgain(document);
    }
    PaintPages(document, writer);

    QByteArray bytes = pdf.data();
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    if (!epoch.isEmpty() &&
        !solvane::doc::SetCreationDate(bytes, QDateTime::fromSecsSinceEpoch(epoch.toLongLong()))) {
        std::fprintf(stderr, "solvane-make-help: the PDF has no creation date to set\n");
        return {};
    }
    if (!solvane::doc::AppendOutline(bytes, Outline(document))) {
        std::fprintf(stderr, "solvane-make-help: could not add the outline\n");
        return {};
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's PDF writer puts out its fonts in the order of a hash table; a fixed seed gives
    // the same order in every run.
    QHashSeed::setDeterministicGlobalSeed();
    // The writer stamps its creation date in local time, in a form that depends on the
    // zone; in universal time it is the one form that SetCreationDate replaces.
    qputenv("TZ", "UTC");
    // A build machine has no display; fonts and layout need none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: solvane-make-help SOURCE.md PICTURE_FOLDER OUTPUT.pdf\n");
        return 2;
    }
    const QByteArray pdf =
        MakePdf(QString::fromLocal8Bit(argv[1]), QDir(QString::fromLocal8Bit(argv[2])));
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (pdf.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() ||
        !out.commit()) {
        std::fprintf(stderr, "solvane-make-help: could not make %s from %s\n", argv[3], argv[1]);
        return 1;
    }
    return 0;
}
