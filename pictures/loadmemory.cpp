// Counting the memory of a picture load in advance.
#include "loadmemory.h"

#include <algorithm>

namespace Pictures {

namespace {

constexpr qint64 Megabyte = 1024 * 1024;

// The side of the texture box, whose corner of the picture composeTexture reads.
// Whether the picture has four bytes a pixel, as the formats whose header
// does not tell decode to (the count after decoding checks that).
bool fourBytesAPixel(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_Invalid;
}

// What the caller's conversion of the picture allocates beside it.
qint64 conversionBytes(const QSize &size, QImage::Format format, const PictureLimit &limit)
{
    switch (limit.use) {
    case PictureUse::TextureCorner: {
        // A row of the corner at a time, copied and converted to ARGB32;
        // RGB32 and ARGB32 are read as they are
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
            return 0;
        const QSize row(int(std::min<qint64>(size.width(), limit.textureSide)), 1);
        return pictureBytes(row, format) + pictureBytes(row, QImage::Format_ARGB32);
    }
    case PictureUse::WholePremultiplied:
        // Four bytes a pixel are converted in place
        return fourBytesAPixel(format) ? 0 : pictureBytes(size, QImage::Format_ARGB32_Premultiplied);
    }
    return 0;
}

// The most memory the load takes, counted from the headers: while it is
// decoded, the file, the picture at its format's bytes per pixel, and the
// decoder's own buffers (a run-length bitmap is decoded twice, and one with
// a full colour table is copied at four bytes a pixel); then the picture
// and the caller's conversion of it.
qint64 peakBytes(const QSize &size, QImage::Format format, const LoadHeld &held, const PictureLimit &limit)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 picture = pictureBytes(size, format);
    const bool runLength = held.bitmap.compression == Formats::BitmapCompression::RunLength;
    qint64 decoding = held.fileBytes + picture + held.decoderExtraBytes;
    if (runLength)
        decoding += picture + (held.bitmap.fullColourTable ? 4 * pixels : 0);
    const QImage::Format loaded = runLength && held.bitmap.fullColourTable ? QImage::Format_ARGB32 : format;
    const qint64 converting = pictureBytes(size, loaded) + conversionBytes(size, loaded, limit);
    return std::max(decoding, converting);
}

} // namespace

PictureLimit textureLimit(int side)
{
    PictureLimit limit;
    limit.textureSide = side;
    limit.bytes = std::max(limit.bytes, pictureBytes(QSize(side, side), QImage::Format_ARGB32));
    return limit;
}

qint64 pictureBytes(const QSize &size, QImage::Format format)
{
    const qint64 depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
}

QString checkMemory(const QSize &size, QImage::Format format, const LoadHeld &held, const PictureLimit &limit)
{
    if (!size.isValid())
        return QString();
    // Beyond this even a picture of one bit a pixel is over the limit, and
    // the products could overflow
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 peak = pixels > 8 * limit.bytes ? limit.bytes + 1 : peakBytes(size, format, held, limit);
    return peak <= limit.bytes ? QString() : tooLarge(peak, limit);
}

QString tooLarge(qint64 bytes, const PictureLimit &limit)
{
    return QStringLiteral("the picture is too large: loading it would take %1 MB, more than the %2 MB this "
                          "program allows")
        .arg((bytes + Megabyte - 1) / Megabyte)
        .arg(limit.bytes / Megabyte);
}

} // namespace Pictures
