#include "dist/IcoFile.h"

#include <QBuffer>
#include <QSet>

namespace solvane::dist {

namespace {

constexpr int kLargest = 256;
constexpr int kDirectorySize = 6;
constexpr int kEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;

// Every number in the file is little-endian.
void Put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

void Put32(QByteArray& out, qsizetype value) {
    Put16(out, static_cast<int>(value & 0xffff));
    Put16(out, static_cast<int>((value >> 16) & 0xffff));
}

// A row of the mask holds one bit a pixel and is padded to whole 32-bit words.
qsizetype MaskRowBytes(int width) {
    return (width + 31) / 32 * 4;
}

// The icon's form of a device-independent bitmap: the header counts the height twice (colour
// rows, then mask rows), both stored bottom row first; colours as blue, green, red, alpha.
QByteArray BitmapEntry(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    const qsizetype colourBytes = qsizetype{size} * size * 4;
    const qsizetype maskBytes = MaskRowBytes(size) * size;
    QByteArray out;
    out.reserve(kBitmapHeaderSize + colourBytes + maskBytes);
    Put32(out, kBitmapHeaderSize);
    Put32(out, size);
    Put32(out, qsizetype{size} * 2);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, colourBytes + maskBytes);
    for (int unused = 0; unused < 4; ++unused) {  // resolution and palette: none
        Put32(out, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            out.append(static_cast<char>(qBlue(row[x])));
            out.append(static_cast<char>(qGreen(row[x])));
            out.append(static_cast<char>(qRed(row[x])));
            out.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray bits(MaskRowBytes(size), '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(row[x]) == 0) {
                bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(bits);
    }
    return out;
}

QByteArray PngEntry(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
        return {};
    }
    return out;
}

bool Acceptable(const QList<QImage>& images) {
    QSet<int> sizes;
    for (const QImage& image : images) {
        const int size = image.width();
        if (image.height() != size || size < 1 || size > kLargest || sizes.contains(size)) {
            return false;
        }
        sizes.insert(size);
    }
    return !images.isEmpty();
}

}  // namespace

QByteArray MakeIcoFile(const QList<QImage>& images) {
    if (!Acceptable(images)) {
        return {};
    }
    QList<QByteArray> entries;
    for (const QImage& image : images) {
        entries.append(image.width() == kLargest ? PngEntry(image) : BitmapEntry(image));
        if (entries.last().isEmpty()) {
            return {};
        }
    }
    QByteArray out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<int>(images.size()));
    qsizetype offset = kDirectorySize + kEntrySize * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        out.append(static_cast<char>(size % kLargest));  // 256 is written as 0
        out.append(static_cast<char>(size % kLargest));
        out.append('\0');  // no palette
        out.append('\0');  // reserved
        Put16(out, 1);     // planes
        Put16(out, 32);    // bits per pixel
        Put32(out, entries[i].size());
        Put32(out, offset);
        offset += entries[i].size();
    }
    for (const QByteArray& entry : entries) {
        out.append(entry);
    }
    return out;
}

}  // namespace solvane::dist
