// Picture files: reading under a memory limit counted as the decoders
// allocate, refusing pictures whose data is cut short.
#include "pictures/reading.h"

#include "pictureformats.h"
#include "plainbitmap.h"
#include "safefile/reasons.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pictures {

namespace {

constexpr qint64 AllocationLimitBytes = qint64(PictureAllocationLimitMB) * 1024 * 1024;

PictureLoad refused(const QString &reason)
{
    return PictureLoad{QImage(), reason};
}

// What Qt's reader says of a picture from its header alone.
struct Header {
    QByteArray format; // Qt's name: "png", "jpeg", "gif", ...
    QSize size;
    QImage::Format imageFormat = QImage::Format_Invalid; // Invalid when only decoding tells
};

Header readHeader(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Header{reader.format(), reader.size(), reader.imageFormat()};
}

// The bytes of a decoded picture: its rows padded to four bytes, at the
// depth of its format (four bytes a pixel where only decoding tells).
qint64 pictureBytes(const QSize &size, QImage::Format format)
{
    const qint64 depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
}

// The most memory a load takes, counted from the headers before anything is
// decoded: the file, the picture at its format's bytes per pixel, and the
// decoder's own buffers (`decoderExtra`). A run-length bitmap is decoded
// twice, and one with a full colour table is copied at four bytes a pixel.
qint64 peakBytes(const QByteArray &bytes, const Header &header, const Formats::BitmapCheck &bitmap,
                 qint64 decoderExtra)
{
    const qint64 pixels = qint64(header.size.width()) * header.size.height();
    const qint64 picture = pictureBytes(header.size, header.imageFormat);
    const bool runLength = bitmap.compression == Formats::BitmapCompression::RunLength;
    qint64 total = bytes.size() + picture;
    if (runLength)
        total += picture + (bitmap.fullColourTable ? 4 * pixels : 0);
    total += decoderExtra;
    if (header.format == "ico" || header.format == "cur") {
        const Formats::EmbeddedPng png = Formats::iconEmbeddedPng(bytes);
        if (png.width > 0 && png.height > 0) {
            if (png.width * png.height > 8 * AllocationLimitBytes)
                return AllocationLimitBytes + 1;
            total += png.width * png.height * png.bytesPerPixel;
        }
    }
    return total;
}

// Refuses a picture whose load would take more than the limit; an empty
// string when it may be decoded.
QString checkMemory(const QByteArray &bytes, const Header &header, const Formats::BitmapCheck &bitmap,
                    qint64 decoderExtra)
{
    if (!header.size.isValid())
        return QString();
    // Beyond this even a picture of one bit a pixel is over the limit, and
    // the products below could overflow
    const qint64 pixels = qint64(header.size.width()) * header.size.height();
    const qint64 peak = pixels > 8 * AllocationLimitBytes ? AllocationLimitBytes + 1 : peakBytes(bytes, header, bitmap, decoderExtra);
    if (peak <= AllocationLimitBytes)
        return QString();
    return QStringLiteral("the picture is too large: loading it would take %1 MB, more than the %2 MB this "
                          "program allows")
        .arg((peak + 1024 * 1024 - 1) / (1024 * 1024))
        .arg(PictureAllocationLimitMB);
}

// Decodes into an image that is allocated and filled with `fill` before the
// decoder runs, so a pixel the decoder skips holds that byte rather than
// stale memory. Null when the picture cannot be read; *error says why.
QImage decodeFilled(const QByteArray &bytes, const Header &header, unsigned char fill, bool mustFill,
                    QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Qt's own limit stays as a second guard for the images it allocates
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);
    QImageReader reader(&buffer);

    // Allocate the image the decoder would make; checkMemory has counted it
    QImage image;
    if (header.size.isValid() && header.imageFormat != QImage::Format_Invalid) {
        image = QImage(header.size, header.imageFormat);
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
QImage decodeRunLength(const QByteArray &bytes, const Header &header, QString *error)
{
    QImage picture = decodeFilled(bytes, header, 0x00, true, error);
    if (picture.isNull() || picture.format() != QImage::Format_Indexed8)
        return picture;
    const QImage ones = decodeFilled(bytes, header, 0xFF, true, error);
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

// A plain bitmap under the same memory limit, decoded without Qt's reader.
PictureLoad loadPlainBitmap(const QByteArray &bytes, const Formats::PlainBitmap &plain,
                            const Formats::BitmapCheck &bitmap)
{
    const QString tooLarge = checkMemory(bytes, Header{"bmp", plain.size, plain.format}, bitmap, 0);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);
    const QImage picture = Formats::decodePlainBitmap(bytes, plain);
    if (picture.isNull())
        return refused(QStringLiteral("not enough memory for the picture"));
    return PictureLoad{picture, QString()};
}

} // namespace

PictureLoad loadPicture(const QString &path)
{
    // Open without blocking, then refuse what is not a regular file: a pipe
    // or a device could block the caller or never end
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refused(errno == ENOENT ? QStringLiteral("no such file") : SafeFile::reasonFromErrno(errno));
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(SafeFile::reasonFromErrno(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return refused(S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder, not a file")
                                               : QStringLiteral("it is not a regular file"));
    }
    if (status.st_size > AllocationLimitBytes) {
        ::close(fd);
        return refused(QStringLiteral("the file is larger than %1 MB").arg(PictureAllocationLimitMB));
    }

    // Read it whole, up to one byte past the limit
    QByteArray bytes;
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > AllocationLimitBytes)
                break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, AllocationLimitBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return refused(QStringLiteral("cannot read it: %1").arg(SafeFile::reasonFromErrno(error)));
        }
        if (got == 0)
            break;
        done += got;
    }
    ::close(fd);
    bytes.truncate(done);
    if (bytes.size() > AllocationLimitBytes)
        return refused(QStringLiteral("the file is larger than %1 MB").arg(PictureAllocationLimitMB));
    return loadPicture(bytes);
}

PictureLoad loadPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return refused(QStringLiteral("the file is empty"));

    // Check that the data is all there before anything decodes it: a
    // bitmap's headers against its length, other formats by their structure.
    // A plain bitmap is read here, anything else by Qt's reader
    Formats::BitmapCheck bitmap;
    if (bytes.startsWith("BM")) {
        bitmap = Formats::checkBitmap(bytes);
        if (!bitmap.error.isEmpty())
            return refused(bitmap.error);
        if (const std::optional<Formats::PlainBitmap> plain = Formats::plainBitmap(bytes))
            return loadPlainBitmap(bytes, *plain, bitmap);
    }
    const Header header = readHeader(bytes);
    const Formats::Structure structure = Formats::readStructure(header.format, bytes);
    if (!bytes.startsWith("BM") && !structure.incomplete.isEmpty())
        return refused(structure.incomplete);

    // Then whether it fits in memory, counted as the decoder allocates
    const QString tooLarge = checkMemory(bytes, header, bitmap, structure.decoderExtraBytes);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);

    QString error;
    const QImage picture = bitmap.compression == Formats::BitmapCompression::RunLength ? decodeRunLength(bytes, header, &error)
                                     : decodeFilled(bytes, header, 0x00, false, &error);
    if (picture.isNull())
        return refused(error);
    return PictureLoad{picture, QString()};
}

} // namespace Pictures
