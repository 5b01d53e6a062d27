#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "dist/IcoFile.h"

namespace solvane::dist {
namespace {

// A picture whose every row and channel differs, with a transparent corner and half-transparent
// pixels, so flipped rows, swapped channels and a wrong mask all show.
QImage Sample(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int alpha = (x < size / 4 && y < size / 4) ? 0 : (x + y) % 2 == 0 ? 255 : 128;
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 13) % 256, (x + 3 * y) % 256, alpha));
        }
    }
    return image;
}

int U16(const QByteArray& bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

qsizetype U32(const QByteArray& bytes, qsizetype at) {
    return U16(bytes, at) | qsizetype{U16(bytes, at + 2)} << 16;
}

const QList<int> kSizes = {16, 20, 24, 32, 40, 48, 64, 256};

QList<QImage> Samples() {
    QList<QImage> images;
    for (int size : kSizes) {
        images.append(Sample(size));
    }
    return images;
}

// Qt's own reader of icon files sees every picture with the pixels it was given.
TEST(IcoFile, ReadsBackEveryPictureWithItsPixels) {
    const QList<QImage> images = Samples();
    QByteArray bytes = MakeIcoFile(images);
    ASSERT_FALSE(bytes.isEmpty());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    ASSERT_EQ(reader.imageCount(), images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i].width());
        ASSERT_TRUE(reader.jumpToImage(static_cast<int>(i)));
        // Compared premultiplied, the form the reader gives: a pixel seen through alpha.
        const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage given = images[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(read.size(), given.size()) << reader.errorString().toStdString();
        int wrong = 0;
        for (int y = 0; y < read.height(); ++y) {
            for (int x = 0; x < read.width(); ++x) {
                wrong += read.pixel(x, y) != given.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// What Qt's reader does not look at: the directory's sizes and places, the 256-pixel picture
// as PNG, and the one-bit mask that older readers draw with.
TEST(IcoFile, DirectoryAndMaskAreWhatWindowsReads) {
    const QList<QImage> images = Samples();
    const QByteArray bytes = MakeIcoFile(images);
    ASSERT_GE(bytes.size(), 6 + 16 * images.size());
    EXPECT_EQ(U16(bytes, 0), 0);
    EXPECT_EQ(U16(bytes, 2), 1);
    ASSERT_EQ(U16(bytes, 4), images.size());
    qsizetype expectedOffset = 6 + 16 * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        SCOPED_TRACE(size);
        const qsizetype entry = 6 + 16 * i;
        EXPECT_EQ(static_cast<unsigned char>(bytes[entry]), size % 256);
        EXPECT_EQ(static_cast<unsigned char>(bytes[entry + 1]), size % 256);
        EXPECT_EQ(U16(bytes, entry + 6), 32);
        const qsizetype length = U32(bytes, entry + 8);
        const qsizetype offset = U32(bytes, entry + 12);
        ASSERT_EQ(offset, expectedOffset);
        ASSERT_LE(offset + length, bytes.size());
        expectedOffset += length;
        const QByteArray data = bytes.mid(offset, length);
        if (size == 256) {
            EXPECT_TRUE(data.startsWith("\x89PNG\r\n\x1a\n"));
            continue;
        }
        ASSERT_EQ(U32(data, 0), 40);
        EXPECT_EQ(U32(data, 4), size);
        EXPECT_EQ(U32(data, 8), 2 * size);
        const qsizetype maskRow = (size + 31) / 32 * 4;
        ASSERT_EQ(length, 40 + size * size * 4 + maskRow * size);
        // The mask is stored bottom row first, like the colours.
        const qsizetype mask = 40 + qsizetype{size} * size * 4;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const qsizetype byte = mask + (size - 1 - y) * maskRow + x / 8;
                const bool set = (static_cast<unsigned char>(data[byte]) & (0x80 >> (x % 8))) != 0;
                ASSERT_EQ(set, qAlpha(images[i].pixel(x, y)) == 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(expectedOffset, bytes.size());
}

TEST(IcoFile, RefusesPicturesAnIconCannotHold) {
    const struct {
        const char* what;
        QList<QImage> images;
    } cases[] = {
        {"none", {}},
        {"not square", {QImage(16, 20, QImage::Format_ARGB32)}},
        {"wider than 256", {Sample(512)}},
        {"empty", {QImage()}},
        {"a size twice", {Sample(16), Sample(32), Sample(16)}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(MakeIcoFile(c.images).isEmpty()) << c.what;
    }
}

}  // namespace
}  // namespace solvane::dist
