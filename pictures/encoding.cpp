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
// bottom first as blue, green, red, each padded with zeros to a multiple of
// four bytes. Four pixels (twelve bytes) go at a time; 256 pixels of three
// bytes fill a row with no padding. These are the bytes Qt's writer gives
// for the same pixels (tests/pictures/tst_encoding.cpp).
QByteArray bitmapFile(const std::int32_t *image, int width, int height)
{
    constexpr int HeaderBytes = 14 + 40;
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) / 4 * 4;
    const qsizetype pixelBytes = rowBytes * height;
    QByteArray bytes(HeaderBytes + pixelBytes, Qt::Uninitialized);
    char *out = bytes.data();

    // The file header: "BM", the file's size, two reserved words, where the
    // pixels start
    std::memset(out, 0, HeaderBytes);
    out[0] = 'B';
    out[1] = 'M';
    qToLittleEndian<quint32>(quint32(HeaderBytes + pixelBytes), out + 2);
    qToLittleEndian<quint32>(HeaderBytes, out + 10);

    // The information header: its size, width, height, one plane, 24 bits,
    // no compression, the pixels' size, the resolution; no colour table
    qToLittleEndian<quint32>(40, out + 14);
    qToLittleEndian<quint32>(quint32(width), out + 18);
    qToLittleEndian<quint32>(quint32(height), out + 22);
    qToLittleEndian<quint16>(1, out + 26);
    qToLittleEndian<quint16>(24, out + 28);
    qToLittleEndian<quint32>(quint32(pixelBytes), out + 34);
    qToLittleEndian<quint32>(PixelsPerMetre, out + 38);
    qToLittleEndian<quint32>(PixelsPerMetre, out + 42);

    // The rows, bottom first
    const int groups = width / 4 * 4;
    for (int y = 0; y < height; ++y) {
        const std::int32_t *row = image + qsizetype(height - 1 - y) * width;
        char *pixels = out + HeaderBytes + qsizetype(y) * rowBytes;
        char *const rowEnd = pixels + rowBytes;
        int x = 0;
        for (; x < groups; x += 4, pixels += 12) {
            const std::uint32_t p0 = bitmapPixel(row[x]);
            const std::uint32_t p1 = bitmapPixel(row[x + 1]);
            const std::uint32_t p2 = bitmapPixel(row[x + 2]);
            const std::uint32_t p3 = bitmapPixel(row[x + 3]);
            qToLittleEndian<quint32>(p0 | p1 << 24, pixels);
            qToLittleEndian<quint32>(p1 >> 8 | p2 << 16, pixels + 4);
            qToLittleEndian<quint32>(p2 >> 16 | p3 << 8, pixels + 8);
        }
        for (; x < width; ++x, pixels += 3) {
            const std::uint32_t p = bitmapPixel(row[x]);
            pixels[0] = char(p & 0xFFu);
            pixels[1] = char((p >> 8) & 0xFFu);
            pixels[2] = char((p >> 16) & 0xFFu);
        }
        std::memset(pixels, 0, std::size_t(rowEnd - pixels));
    }
    return bytes;
}

// Qt's name for the formats its writer makes here; the bitmap never goes
// through it.
const char *formatName(ImageFormat format)
{
    return format == ImageFormat::Png ? "PNG" : "JPEG";
}

// The pixels as Qt's image, with an opacity a pixel (row by row) when
// alpha is not null.
QImage pictureOf(const std::int32_t *image, int width, int height, const std::uint8_t *alpha)
{
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const std::int32_t *row = image + qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = rgbFromColorLong(row[x]);
            line[x] = alpha ? qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha[qsizetype(y) * width + x]) : rgb;
        }
    }

    // Without an application object Qt would write 100 dots per inch, with
    // one the screen's figure: the window and glomeron-render must agree
    picture.setDotsPerMeterX(PixelsPerMetre);
    picture.setDotsPerMeterY(PixelsPerMetre);
    return picture;
}

// The file of any picture, with an opacity a pixel or none.
QByteArray encodePixels(const std::int32_t *image, int width, int height, const std::uint8_t *alpha,
                        const Encoding &encoding, QString *error)
{
    if (encoding.format == ImageFormat::Bitmap)
        return bitmapFile(image, width, height);

    const bool png = encoding.format == ImageFormat::Png;
    const QImage picture = pictureOf(image, width, height, png ? alpha : nullptr);

    // Room for the largest of the formats, so the writer's many small
    // writes never grow the buffer
    QByteArray bytes;
    bytes.reserve(qsizetype(width) * height * 4 + 4096);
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

} // namespace

QByteArray encodeImage(const Pixels::Raster &image, const Encoding &encoding, QString *error)
{
    return encodePixels(image.data(), Pixels::ImageSize, Pixels::ImageSize,
                        encoding.alpha ? encoding.alpha->data() : nullptr, encoding, error);
}

QByteArray encodeImage(const Pixels::Picture &image, const std::vector<std::uint8_t> &alpha, const Encoding &encoding,
                       QString *error)
{
    return encodePixels(image.data(), image.width(), image.height(), alpha.empty() ? nullptr : alpha.data(), encoding,
                        error);
}

QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format)
{
    Encoding encoding;
    encoding.format = format;
    return encodeImage(image, encoding);
}

} // namespace Pictures
