// Encoding the image box's pixels as a picture file in memory.
#include "pictures/encoding.h"

#include "pictures/texture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <cstring>

namespace Pictures {

namespace {

// A colour long (0x00BBGGRR) as the three bytes of a bitmap's pixel, blue
// first, in the low 24 bits of a little-endian value.
std::uint32_t bitmapPixel(std::int32_t color)
{
    return qbswap(static_cast<quint32>(color)) >> 8;
}

// The 24-bit Windows bitmap, written directly from the colour longs rather
// than through Qt's writer, whose format lookup loads every image plugin
// installed: a 14-byte file header, a 40-byte information header
// (uncompressed, bottom-up, the resolution of every file), then the rows
// bottom first as blue, green, red. 256 pixels of three bytes fill a row
// to a multiple of four, so no row is padded, and a row holds a whole
// number of four-pixel groups. These are the bytes Qt's writer gives for
// the same pixels (tests/pictures/tst_encoding.cpp).
QByteArray bitmapFile(const Pixels::Raster &image)
{
    constexpr int HeaderBytes = 14 + 40;
    constexpr int RowBytes = Pixels::ImageSize * 3;
    constexpr int PixelBytes = RowBytes * Pixels::ImageSize;
    QByteArray bytes(HeaderBytes + PixelBytes, Qt::Uninitialized);
    char *out = bytes.data();

    // The file header: "BM", the file's size, two reserved words, where the
    // pixels start
    std::memset(out, 0, HeaderBytes);
    out[0] = 'B';
    out[1] = 'M';
    qToLittleEndian<quint32>(HeaderBytes + PixelBytes, out + 2);
    qToLittleEndian<quint32>(HeaderBytes, out + 10);

    // The information header: its size, width, height, one plane, 24 bits,
    // no compression, the pixels' size, the resolution; no colour table
    qToLittleEndian<quint32>(40, out + 14);
    qToLittleEndian<quint32>(Pixels::ImageSize, out + 18);
    qToLittleEndian<quint32>(Pixels::ImageSize, out + 22);
    qToLittleEndian<quint16>(1, out + 26);
    qToLittleEndian<quint16>(24, out + 28);
    qToLittleEndian<quint32>(PixelBytes, out + 34);
    qToLittleEndian<quint32>(PixelsPerMetre, out + 38);
    qToLittleEndian<quint32>(PixelsPerMetre, out + 42);

    // The rows, bottom first, four pixels (twelve bytes) at a time
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        const std::int32_t *row = image.data() + (Pixels::ImageSize - 1 - y) * Pixels::ImageSize;
        char *pixels = out + HeaderBytes + y * RowBytes;
        for (int x = 0; x < Pixels::ImageSize; x += 4, pixels += 12) {
            const std::uint32_t p0 = bitmapPixel(row[x]);
            const std::uint32_t p1 = bitmapPixel(row[x + 1]);
            const std::uint32_t p2 = bitmapPixel(row[x + 2]);
            const std::uint32_t p3 = bitmapPixel(row[x + 3]);
            qToLittleEndian<quint32>(p0 | p1 << 24, pixels);
            qToLittleEndian<quint32>(p1 >> 8 | p2 << 16, pixels + 4);
            qToLittleEndian<quint32>(p2 >> 16 | p3 << 8, pixels + 8);
        }
    }
    return bytes;
}

// Qt's name for the formats its writer makes here; the bitmap never goes
// through it.
const char *formatName(ImageFormat format)
{
    return format == ImageFormat::Png ? "PNG" : "JPEG";
}

// The pixels as Qt's image, with the alpha plane when there is one.
QImage pictureOf(const Pixels::Raster &image, const AlphaPlane *alpha)
{
    QImage picture = imageFromRaster(image);
    if (alpha) {
        // An RGB32 pixel is 0xFFRRGGBB, laid out as ARGB32: only the alpha
        // bytes change
        picture.reinterpretAsFormat(QImage::Format_ARGB32);
        for (int y = 0; y < Pixels::ImageSize; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < Pixels::ImageSize; ++x) {
                const int opacity = (*alpha)[std::size_t(y * Pixels::ImageSize + x)];
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), opacity);
            }
        }
    }

    // Without an application object Qt would write 100 dots per inch, with
    // one the screen's figure: the window and glomeron-render must agree
    picture.setDotsPerMeterX(PixelsPerMetre);
    picture.setDotsPerMeterY(PixelsPerMetre);
    return picture;
}

} // namespace

QByteArray encodeImage(const Pixels::Raster &image, const Encoding &encoding, QString *error)
{
    if (encoding.format == ImageFormat::Bitmap)
        return bitmapFile(image);

    const bool png = encoding.format == ImageFormat::Png;
    const QImage picture = pictureOf(image, png ? encoding.alpha : nullptr);

    // Room for the largest of the formats, so the writer's many small
    // writes never grow the buffer
    QByteArray bytes;
    bytes.reserve(Pixels::ImageSize * Pixels::ImageSize * 4 + 4096);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatName(encoding.format));
    if (encoding.format == ImageFormat::Jpeg)
        writer.setQuality(encoding.quality);
    // Qt's PNG writer takes its deflate level from the quality: 85 is
    // level 1, the fastest that still compresses
    if (png && encoding.fastCompression)
        writer.setQuality(85);
    if (png) {
        for (const auto &[keyword, text] : encoding.texts)
            writer.setText(keyword, text);
    }
    if (!writer.write(picture)) {
        if (error)
            *error = writer.errorString();
        return QByteArray();
    }
    return bytes;
}

QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format)
{
    Encoding encoding;
    encoding.format = format;
    return encodeImage(image, encoding);
}

} // namespace Pictures
