// The uncompressed bitmaps nearly every program writes, read without Qt's
// image reader: its format lookup scans the image plugin folder and loads
// every plugin there (JPEG, GIF, ICO, ...) before it reads a single bitmap.
// Only the bitmaps whose every pixel can be worked out here are read here,
// each to the picture Qt's reader makes of the same bytes (format, colour
// table, pixels, resolution); every other one goes to Qt's reader as before.
// Private to the pictures library.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

namespace Pictures::Formats {

// Where the picture of a plain bitmap is in its bytes, and what it becomes.
struct PlainBitmap {
    QSize size;
    QImage::Format format = QImage::Format_Invalid; // Mono, Indexed8 or RGB32
    int bitCount = 0;                               // 1, 4, 8, 24 or 32
    bool topDown = false;
    qint64 pixelOffset = 0;                         // the first row in the file
    qint64 stride = 0;                              // bytes a row in the file
    QList<QRgb> colours;                            // 1, 4 and 8 bits only
    qint32 dotsPerMetreX = 0;
    qint32 dotsPerMetreY = 0;
};

// The layout of an uncompressed bitmap of 1, 4, 8, 24 or 32 bits a pixel
// with a Windows information header (40, 108 or 124 bytes), one plane, a
// colour table Qt takes, no alpha mask, a size Qt's reader takes, and every
// row of pixel data in the file; nothing for any other bytes. The memory
// limit is the caller's to check.
std::optional<PlainBitmap> plainBitmap(const QByteArray &bytes);

// The picture; a null image when there is not enough memory for it.
QImage decodePlainBitmap(const QByteArray &bytes, const PlainBitmap &bitmap);

} // namespace Pictures::Formats
