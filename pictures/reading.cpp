// Picture files: reading under a memory limit, refusing bitmaps whose pixel
// data is cut short.
#include "pictures/reading.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Pictures {

namespace {

constexpr qint64 AllocationLimitBytes = qint64(PictureAllocationLimitMB) * 1024 * 1024;

PictureLoad refused(const QString &reason)
{
    return PictureLoad{QImage(), reason};
}

// Little-endian fields of a bitmap header, read without running off the end.
class HeaderBytes
{
public:
    explicit HeaderBytes(const QByteArray &bytes) : bytes(bytes) {}

    bool has(qsizetype offset, qsizetype size) const { return offset + size <= bytes.size(); }
    quint16 u16(qsizetype offset) const
    {
        return quint16(byte(offset) | byte(offset + 1) << 8);
    }
    quint32 u32(qsizetype offset) const
    {
        return quint32(byte(offset)) | quint32(byte(offset + 1)) << 8
            | quint32(byte(offset + 2)) << 16 | quint32(byte(offset + 3)) << 24;
    }
    qint32 i32(qsizetype offset) const { return qint32(u32(offset)); }

private:
    quint32 byte(qsizetype offset) const { return quint8(bytes[offset]); }
    const QByteArray &bytes;
};

enum class BitmapCompression { None, RunLength, Other };

struct BitmapCheck {
    QString error;    // empty when the bitmap may be decoded
    BitmapCompression compression = BitmapCompression::None;
};

// Compares what a bitmap's headers promise with the bytes there are. Qt
// would decode a bitmap whose pixel data is cut short into an image whose
// missing rows are whatever memory held before, so such a file is refused.
BitmapCheck checkBitmap(const QByteArray &bytes)
{
    const HeaderBytes header(bytes);
    if (!header.has(14, 4))
        return {QStringLiteral("the bitmap's header is cut short")};
    const qint64 pixelOffset = header.u32(10);
    const quint32 infoSize = header.u32(14);

    // Read the size, depth and compression from either header layout
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = 0;
    quint32 dataSize = 0;
    if (infoSize == 12) {
        if (!header.has(14, 12))
            return {QStringLiteral("the bitmap's header is cut short")};
        width = header.u16(18);
        height = header.u16(20);
        bitCount = header.u16(24);
    } else {
        if (infoSize < 16 || !header.has(14, std::min<qint64>(infoSize, 40)))
            return {QStringLiteral("the bitmap's header is cut short or damaged")};
        width = header.i32(18);
        height = header.i32(22);
        bitCount = header.u16(28);
        if (infoSize >= 20)
            compression = header.u32(30);
        if (infoSize >= 24)
            dataSize = header.u32(34);
    }
    if (width <= 0 || height == 0)
        return {QStringLiteral("the bitmap's header gives no picture size")};
    if (pixelOffset < 14 + qint64(infoSize))
        return {QStringLiteral("the bitmap's pixel data would overlap its header")};

    BitmapCheck check;
    switch (compression) {
    case 0: // uncompressed
    case 3: // bit fields
    case 6: // bit fields with alpha
    {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24
            && bitCount != 32)
            return {QStringLiteral("the bitmap has %1 bits per pixel, a depth this program does not read")
                        .arg(bitCount)};

        // Every row is padded to a multiple of four bytes; compare by
        // division so that no product can overflow
        const qint64 stride = (width * bitCount + 31) / 32 * 4;
        const qint64 available = bytes.size() - pixelOffset;
        if (available < 0 || (stride > 0 && std::abs(height) > available / stride))
            check.error = QStringLiteral("the bitmap is cut short: its header promises more "
                                         "pixel data than the file holds");
        break;
    }
    case 1: // 8-bit run-length
    case 2: // 4-bit run-length
        check.compression = BitmapCompression::RunLength;
        if (pixelOffset + qint64(dataSize) > bytes.size())
            check.error = QStringLiteral("the bitmap is cut short: its header promises more "
                                         "compressed data than the file holds");
        break;
    default:
        check.compression = BitmapCompression::Other;
        break;
    }
    return check;
}

// Decodes into an image that is allocated and filled with `fill` before the
// decoder runs, so a pixel the decoder skips holds that byte rather than
// stale memory. Null when the picture cannot be read; *error says why.
QImage decodeFilled(const QByteArray &bytes, unsigned char fill, bool mustFill, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);
    QImageReader reader(&buffer);

    // Allocate the image the decoder would make. Qt would not check the limit
    // on an image it is handed, so check it here as Qt does: four bytes a
    // pixel, whatever the format
    QImage image;
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid) {
        if (qint64(size.width()) * size.height() * 4 > AllocationLimitBytes) {
            *error = QStringLiteral("the picture is too large: it would take more than %1 MB")
                         .arg(PictureAllocationLimitMB);
            return QImage();
        }
        image = QImage(size, format);
        if (image.isNull()) {
            *error = QStringLiteral("not enough memory for the picture");
            return QImage();
        }
        std::memset(image.bits(), fill, size_t(image.sizeInBytes()));
    }

    // Decode into it. When `mustFill` is set (a run-length stream, which may
    // skip pixels), a decoder that could not be handed the filled image, or
    // that swapped in one of its own, would leave stale memory in the skipped
    // pixels: such a picture is refused
    const uchar *filled = image.isNull() ? nullptr : image.constBits();
    if (mustFill && filled == nullptr) {
        *error = QStringLiteral("the run-length bitmap cannot be decoded safely");
        return QImage();
    }
    if (!reader.read(&image)) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            *error = QStringLiteral("not a picture in a format this program reads");
        else
            *error = QStringLiteral("the picture cannot be decoded (%1)").arg(reader.errorString());
        return QImage();
    }
    if (mustFill && image.constBits() != filled) {
        *error = QStringLiteral("the run-length bitmap cannot be decoded safely");
        return QImage();
    }
    return image;
}

// Calls mark(x, y) for every pixel on which two decodes of the same picture
// disagree.
template<typename Mark>
void forEachSkipped(const QImage &zeros, const QImage &ones, Mark mark)
{
    for (int y = 0; y < zeros.height(); ++y) {
        const uchar *first = zeros.constScanLine(y);
        const uchar *second = ones.constScanLine(y);
        for (int x = 0; x < zeros.width(); ++x) {
            if (first[x] != second[x])
                mark(x, y);
        }
    }
}

// Qt leaves the pixels that a run-length stream skips (by a delta or an early
// end of line or bitmap) unwritten. Decoding twice over different fillings
// finds them: a pixel that differs was never written, and becomes
// transparent, so the box's background shows there. The skipped pixels take
// a transparent colour-table entry of their own, which keeps the picture at
// one byte a pixel; only a full colour table needs the picture as ARGB32.
QImage decodeRunLength(const QByteArray &bytes, QString *error)
{
    QImage picture = decodeFilled(bytes, 0x00, true, error);
    if (picture.isNull() || picture.format() != QImage::Format_Indexed8)
        return picture;
    const QImage ones = decodeFilled(bytes, 0xFF, true, error);
    if (ones.isNull())
        return ones;

    // Give the skipped pixels a transparent colour of their own
    QList<QRgb> colors = picture.colorTable();
    if (colors.size() < 256) {
        const uchar skipped = uchar(colors.size());
        colors.append(qRgba(0, 0, 0, 0));
        picture.setColorTable(colors);
        // In place: each pixel is compared before it is marked
        forEachSkipped(picture, ones, [&picture, skipped](int x, int y) { picture.scanLine(y)[x] = skipped; });
        return picture;
    }

    // A full colour table has no room: make them transparent in ARGB32,
    // which the limit checked above allows
    QImage full = picture.convertToFormat(QImage::Format_ARGB32);
    forEachSkipped(picture, ones, [&full](int x, int y) {
        reinterpret_cast<QRgb *>(full.scanLine(y))[x] = qRgba(0, 0, 0, 0);
    });
    return full;
}

} // namespace

PictureLoad loadPicture(const QString &path)
{
    // Refuse what is not a readable regular file, and files beyond the limit
    const QFileInfo info(path);
    if (!info.exists())
        return refused(QStringLiteral("no such file"));
    if (info.isDir())
        return refused(QStringLiteral("it is a folder, not a file"));
    if (!info.isFile())
        return refused(QStringLiteral("it is not a regular file"));
    if (info.size() > AllocationLimitBytes)
        return refused(QStringLiteral("the file is larger than %1 MB").arg(PictureAllocationLimitMB));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("cannot open it: %1").arg(file.errorString()));
    const QByteArray bytes = file.read(AllocationLimitBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(QStringLiteral("cannot read it: %1").arg(file.errorString()));
    if (bytes.size() > AllocationLimitBytes)
        return refused(QStringLiteral("the file is larger than %1 MB").arg(PictureAllocationLimitMB));
    return loadPicture(bytes);
}

PictureLoad loadPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return refused(QStringLiteral("the file is empty"));

    // Check a bitmap's headers against its length before Qt decodes it
    BitmapCompression compression = BitmapCompression::None;
    if (bytes.startsWith("BM")) {
        const BitmapCheck check = checkBitmap(bytes);
        if (!check.error.isEmpty())
            return refused(check.error);
        compression = check.compression;
    }

    QString error;
    const QImage picture = compression == BitmapCompression::RunLength
        ? decodeRunLength(bytes, &error)
        : decodeFilled(bytes, 0x00, false, &error);
    if (picture.isNull())
        return refused(error);
    return PictureLoad{picture, QString()};
}

} // namespace Pictures
