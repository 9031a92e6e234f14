// Picture files: reading under a memory limit counted as the decoders
// allocate, refusing pictures whose data is cut short.
#include "pictures/reading.h"

#include "loadmemory.h"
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
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pictures {

namespace {

PictureLoad refused(const QString &reason)
{
    return PictureLoad{QImage(), reason};
}

// Qt's name for the format of the bytes ("png", "jpeg", "gif", ...), from
// their first bytes alone.
QByteArray formatOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// What Qt's reader says of a picture from its header alone.
struct Header {
    QSize size;
    QImage::Format imageFormat = QImage::Format_Invalid; // Invalid when only decoding tells
};

Header readHeader(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Header{reader.size(), reader.imageFormat()};
}

// The size a JPEG of `full` pixels is decoded at to be no smaller than
// `smallest`: M/8 of it for the smallest M at which libjpeg gives that size
// exactly (M x width and M x height whole multiples of 8, so that Qt scales
// nothing after it), or `full` when no M below 8 does.
QSize jpegDecodeSize(const QSize &full, const QSize &smallest)
{
    for (qint64 eighths = 1; eighths < 8; ++eighths) {
        const qint64 width = full.width() * eighths;
        const qint64 height = full.height() * eighths;
        if (width % 8 == 0 && height % 8 == 0 && width / 8 >= smallest.width() && height / 8 >= smallest.height())
            return QSize(int(width / 8), int(height / 8));
    }
    return full;
}

// Decodes into an image that is allocated and filled with `fill` before the
// decoder runs, so a pixel the decoder skips holds that byte rather than
// stale memory. A header whose size is not the file's is decoded scaled to
// it. Null when the picture cannot be read; *error says why.
QImage decodeFilled(const QByteArray &bytes, const Header &header, unsigned char fill, bool mustFill,
                    QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (header.size.isValid() && header.size != reader.size())
        reader.setScaledSize(header.size);

    // Allocate the image the decoder would make; the memory count has it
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
PictureLoad loadPlainBitmap(const QByteArray &bytes, const Formats::PlainBitmap &plain, const LoadHeld &held,
                            const PictureLimit &limit)
{
    const QString overLimit = checkMemory(plain.size, plain.format, held, limit);
    if (!overLimit.isEmpty())
        return refused(overLimit);
    const QImage picture = Formats::decodePlainBitmap(bytes, plain);
    if (picture.isNull())
        return refused(QStringLiteral("not enough memory for the picture"));
    return PictureLoad{picture, QString()};
}

// Removes `ranges` from the bytes before Qt reads them; a copy when the
// bytes are shared, which the count holds.
void dropForDecoder(QByteArray &bytes, const QList<Formats::ByteRange> &ranges, LoadHeld &held)
{
    if (ranges.isEmpty())
        return;
    if (!bytes.isDetached())
        held.fileBytes += bytes.size();
    Formats::dropRanges(bytes, ranges);
}

// The load once the bytes are ours to change: checked, counted, stripped of
// what Qt would keep only as metadata, and decoded.
PictureLoad loadBytes(QByteArray bytes, const PictureLimit &limit)
{
    if (bytes.isEmpty())
        return refused(QStringLiteral("the file is empty"));
    LoadHeld held;
    held.fileBytes = bytes.size();

    // Check that the data is all there before anything decodes it: a
    // bitmap's headers against its length, other formats by their structure.
    // A plain bitmap is read here, anything else by Qt's reader
    const bool bitmapFile = bytes.startsWith("BM");
    if (bitmapFile) {
        held.bitmap = Formats::checkBitmap(bytes);
        if (!held.bitmap.error.isEmpty())
            return refused(held.bitmap.error);
        if (const std::optional<Formats::PlainBitmap> plain = Formats::plainBitmap(bytes))
            return loadPlainBitmap(bytes, *plain, held, limit);
    }
    QByteArray format = formatOf(bytes);

    // Qt's icon reader hands an icon's PNG to its PNG reader as it is: read
    // it as the PNG it is, under the same checks
    if (format == "ico" || format == "cur") {
        const Formats::ByteRange png = Formats::iconEmbeddedPng(bytes);
        if (png.length > 0) {
            dropForDecoder(bytes, {{0, png.offset}, {png.offset + png.length, bytes.size() - png.offset - png.length}},
                           held);
            format = "png";
        }
    }
    const Formats::Structure structure = Formats::readStructure(format, bytes);
    if (!bitmapFile && !structure.incomplete.isEmpty())
        return refused(structure.incomplete);
    held.decoderExtraBytes = structure.decoderExtraBytes;
    dropForDecoder(bytes, structure.metadata, held);

    // Then whether it fits in memory, counted as the decoder allocates, at
    // the size it is decoded at: a JPEG too large at full size is decoded
    // smaller where that still gives the caller what it needs
    Header header = readHeader(bytes);
    if (limit.shrinkAbove > 0 && format == "jpeg"
        && !checkMemory(header.size, header.imageFormat, held, PictureLimit{limit.shrinkAbove, limit.use}).isEmpty())
        header.size = jpegDecodeSize(header.size, limit.smallestSize);
    const QString overLimit = checkMemory(header.size, header.imageFormat, held, limit);
    if (!overLimit.isEmpty())
        return refused(overLimit);

    QString error;
    const QImage picture = held.bitmap.compression == Formats::BitmapCompression::RunLength
        ? decodeRunLength(bytes, header, &error)
        : decodeFilled(bytes, header, 0x00, false, &error);
    if (picture.isNull())
        return refused(error);

    // A format whose header does not tell may decode to a picture whose
    // conversion the count could not know
    const QString tooLargeToConvert = checkMemory(picture.size(), picture.format(), LoadHeld(), limit);
    if (!tooLargeToConvert.isEmpty())
        return refused(tooLargeToConvert);
    return PictureLoad{picture, QString()};
}

// Qt's own limit stays as a second guard for the images it allocates. It is
// one value for the whole process, set before any load starts, so that loads
// on several threads only read it.
void setQtLimit(const PictureLimit &limit)
{
    QImageReader::setAllocationLimit(int(limit.bytes / (1024 * 1024)));
}

PictureLoad loadFile(const QString &path, const PictureLimit &limit)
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
    const QString fileTooLarge = QStringLiteral("the file is larger than %1 MB").arg(limit.bytes / (1024 * 1024));
    if (status.st_size > limit.bytes) {
        ::close(fd);
        return refused(fileTooLarge);
    }

    // Read it whole, up to one byte past the limit
    QByteArray bytes;
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > limit.bytes)
                break;
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, limit.bytes + 1)));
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
    if (bytes.size() > limit.bytes)
        return refused(fileTooLarge);
    return loadBytes(std::move(bytes), limit);
}

} // namespace

PictureLoad loadPicture(const QString &path, const PictureLimit &limit)
{
    setQtLimit(limit);
    return loadFile(path, limit);
}

PictureLoad loadPicture(const QByteArray &bytes, const PictureLimit &limit)
{
    setQtLimit(limit);
    return loadBytes(bytes, limit);
}

std::vector<PictureLoad> loadPictures(const QStringList &paths, const PictureLimit &limit)
{
    setQtLimit(limit);
    std::vector<PictureLoad> loads(std::size_t(paths.size()));
    std::vector<std::thread> readers;
    for (qsizetype index = 1; index < paths.size(); ++index)
        readers.emplace_back([&, index] { loads[std::size_t(index)] = loadFile(paths[index], limit); });
    if (!paths.isEmpty())
        loads[0] = loadFile(paths[0], limit);
    for (std::thread &reader : readers)
        reader.join();
    return loads;
}

} // namespace Pictures
