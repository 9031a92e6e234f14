// Reading the plain uncompressed bitmaps without Qt's image reader.
#include "plainbitmap.h"

#include "pictureformats.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Pictures::Formats {

namespace {

// Information headers: Windows 3 (40 bytes), 4 (108) and 5 (124); the
// later two hold the channel masks, the alpha mask 52 bytes in.
constexpr qint64 FileHeaderBytes = 14;
constexpr qint64 AlphaMaskOffset = FileHeaderBytes + 52;

bool isWindowsHeader(quint32 size)
{
    return size == 40 || size == 108 || size == 124;
}

} // namespace

std::optional<PlainBitmap> plainBitmap(const QByteArray &bytes)
{
    if (bytes.size() < FileHeaderBytes + 40 || !bytes.startsWith("BM"))
        return std::nullopt;
    const HeaderBytes header(bytes);
    const quint32 infoSize = header.u32(14);
    if (!isWindowsHeader(infoSize) || bytes.size() < FileHeaderBytes + qint64(infoSize))
        return std::nullopt;

    // One plane, no compression, a depth read here
    const qint64 width = header.i32(18);
    const qint64 height = header.i32(22);
    const int bitCount = int(header.u16(28));
    if (header.u16(26) != 1 || header.u32(30) != 0)
        return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return std::nullopt;

    // A size Qt's reader takes: at most 16384 x 16384 pixels
    const qint64 rows = std::abs(height);
    if (width <= 0 || rows == 0 || height == qint64(INT32_MIN) || width * rows > qint64(16384) * 16384)
        return std::nullopt;

    // With an alpha mask Qt makes some of them ARGB32: leave those to it
    if (infoSize >= 108 && header.u32(AlphaMaskOffset) != 0)
        return std::nullopt;

    // The colour table follows the header: the number of colours the header
    // gives, or all the depth can index; at most two for one bit a pixel
    // and 256 for more, as Qt takes them
    const qint64 tableStart = FileHeaderBytes + infoSize;
    qint64 colourCount = 0;
    if (bitCount <= 8) {
        const quint32 used = header.u32(46);
        colourCount = used != 0 ? qint64(used) : qint64(1) << bitCount;
        if (colourCount > (bitCount == 1 ? 2 : 256))
            return std::nullopt;
    }

    // The pixel data where the file header says, past the colour table, with
    // every row there
    const qint64 pixelOffset = header.u32(10);
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    if (pixelOffset < tableStart + 4 * colourCount || pixelOffset > bytes.size()
        || (bytes.size() - pixelOffset) / stride < rows)
        return std::nullopt;

    PlainBitmap bitmap;
    bitmap.size = QSize(int(width), int(rows));
    bitmap.format = bitCount == 1 ? QImage::Format_Mono
        : bitCount <= 8           ? QImage::Format_Indexed8
                                  : QImage::Format_RGB32;
    bitmap.bitCount = bitCount;
    bitmap.topDown = height < 0;
    bitmap.pixelOffset = pixelOffset;
    bitmap.stride = stride;
    for (qint64 i = 0; i < colourCount; ++i) {
        const auto *entry = reinterpret_cast<const uchar *>(bytes.constData()) + tableStart + 4 * i;
        bitmap.colours.append(qRgb(entry[2], entry[1], entry[0]));
    }
    bitmap.dotsPerMetreX = header.i32(38);
    bitmap.dotsPerMetreY = header.i32(42);
    return bitmap;
}

QImage decodePlainBitmap(const QByteArray &bytes, const PlainBitmap &bitmap)
{
    QImage image(bitmap.size, bitmap.format);
    if (image.isNull())
        return image;
    const bool lighterSecond = bitmap.bitCount == 1 && bitmap.colours.size() == 2
        && qGray(bitmap.colours[0]) < qGray(bitmap.colours[1]);
    if (lighterSecond)
        image.setColorTable({bitmap.colours[1], bitmap.colours[0]});
    else if (!bitmap.colours.isEmpty())
        image.setColorTable(bitmap.colours);
    image.setDotsPerMeterX(bitmap.dotsPerMetreX);
    image.setDotsPerMeterY(bitmap.dotsPerMetreY);

    const int width = bitmap.size.width();
    const int height = bitmap.size.height();
    const qsizetype lineBytes = image.bytesPerLine();
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + bitmap.pixelOffset;
    uchar *pixels = image.bits();
    for (int k = 0; k < height; ++k) {
        const uchar *in = data + qint64(k) * bitmap.stride;
        uchar *out = pixels + qsizetype(bitmap.topDown ? k : height - 1 - k) * lineBytes;
        switch (bitmap.bitCount) {
        case 1:
            // Qt keeps the lighter of two colours as colour 0: with the
            // darker one first it swaps the two and inverts every bit
            if (lighterSecond) {
                for (qsizetype i = 0; i < lineBytes; ++i)
                    out[i] = uchar(~in[i]);
                break;
            }
            std::memcpy(out, in, std::size_t(lineBytes));
            break;
        case 8:
            // The file's rows are the picture's, padding and all (a row of
            // the picture takes as many bytes as one of the file)
            std::memcpy(out, in, std::size_t(lineBytes));
            break;
        case 4:
            // Two pixels a byte, the high half first
            for (int x = 0; x < width; ++x)
                out[x] = (x & 1) ? in[x / 2] & 0x0F : in[x / 2] >> 4;
            std::memset(out + width, 0, std::size_t(lineBytes - width));
            break;
        default: {
            // Blue, green, red, and for 32 bits a byte Qt ignores
            const int step = bitmap.bitCount / 8;
            auto *line = reinterpret_cast<QRgb *>(out);
            for (int x = 0; x < width; ++x, in += step)
                line[x] = qRgb(in[2], in[1], in[0]);
            break;
        }
        }
    }
    return image;
}

} // namespace Pictures::Formats
