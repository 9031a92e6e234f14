// Reading picture headers and structure by hand, before Qt decodes a file:
// whether the data is all there, and what the decoder will allocate.
#include "pictureformats.h"

#include "textformats.h"

#include <QList>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Pictures::Formats {

namespace {

QString cutShort(const char *format)
{
    return QStringLiteral("the %1 is cut short: the file ends before its picture does").arg(QLatin1String(format));
}

// A file holds its metadata in a few runs (a group of chunks or segments
// between those the decoder reads); many thousands would only make the list
// of them large.
constexpr qsizetype MaxMetadataRuns = 4096;

// Adds a run of metadata, joined to the one before when it follows it;
// false when there would be too many runs.
bool addMetadata(QList<ByteRange> &runs, qint64 offset, qint64 length)
{
    if (!runs.isEmpty() && runs.last().offset + runs.last().length == offset) {
        runs.last().length += length;
        return true;
    }
    if (runs.size() == MaxMetadataRuns)
        return false;
    runs.append({offset, length});
    return true;
}

QString tooMuchMetadata(const char *format)
{
    return QStringLiteral("the %1 is damaged: its metadata is split into more than %2 runs")
        .arg(QLatin1String(format))
        .arg(MaxMetadataRuns);
}

// Ancillary chunks Qt reads for the pixels (transparency) or keeps with the
// picture's geometry and colour space; every other ancillary chunk it would
// only keep as metadata (texts, a colour profile, Exif) or skip.
bool pngChunkRead(const QByteArray &type)
{
    return type == "tRNS" || type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "pHYs"
        || type == "oFFs";
}

struct PngLayout {
    QString error;
    QList<ByteRange> metadata = {};
};

// PNG: every chunk whole, up to the closing IEND chunk. The ancillary
// chunks (a lower-case first letter) that no pixel depends on are metadata.
PngLayout readPng(const QByteArray &bytes)
{
    const HeaderBytes header(bytes);
    PngLayout layout;
    qint64 offset = 8;
    for (;;) {
        if (!header.has(offset, 8))
            return {cutShort("PNG")};
        const qint64 length = header.u32BigEndian(offset);
        const QByteArray type = bytes.mid(offset + 4, 4);
        const qint64 end = offset + 12 + length;
        if (end > bytes.size())
            return {cutShort("PNG")};
        if (type == "IEND")
            return layout;
        const bool ancillary = (header.byte(offset + 4) & 0x20) != 0;
        if (ancillary && !pngChunkRead(type) && !addMetadata(layout.metadata, offset, end - offset))
            return {tooMuchMetadata("PNG")};
        offset = end;
    }
}

struct JpegLayout {
    QString error;
    qint64 coefficientBytes = 0;
    QList<ByteRange> metadata = {};
};

// The segments Qt's JPEG reader has libjpeg keep in memory and only keeps as
// metadata itself: comments, Exif (APP1) and colour profiles (APP2).
bool jpegMetadata(quint32 marker)
{
    return marker == 0xFE || marker == 0xE1 || marker == 0xE2;
}

// JPEG: every marker segment whole and every scan followed by a marker, up
// to the end-of-image marker. libjpeg would fill a cut-short file with grey
// and call it a success. A progressive or multi-scan file keeps all of its
// coefficients in memory while it is decoded: two bytes for each of 64
// coefficients in every 8 x 8 block of every component. Comment, Exif and
// colour profile segments are metadata.
JpegLayout readJpeg(const QByteArray &bytes)
{
    const HeaderBytes header(bytes);
    JpegLayout layout;
    bool progressive = false;
    int scans = 0;
    qint64 frameBytes = 0;
    qint64 offset = 2;
    for (;;) {
        // Find the next marker, skipping fill bytes
        if (!header.has(offset, 2))
            return {cutShort("JPEG")};
        if (header.byte(offset) != 0xFF)
            return {QStringLiteral("the JPEG is damaged: a marker is missing")};
        while (header.has(offset + 1, 1) && header.byte(offset + 1) == 0xFF)
            ++offset;
        if (!header.has(offset, 2))
            return {cutShort("JPEG")};
        const qint64 markerOffset = offset;
        const quint32 marker = header.byte(offset + 1);
        offset += 2;
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;

        // A segment with its length
        if (!header.has(offset, 2))
            return {cutShort("JPEG")};
        const qint64 length = header.u16BigEndian(offset);
        if (length < 2 || !header.has(offset, length))
            return {cutShort("JPEG")};
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 8) {
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const qint64 height = header.u16BigEndian(offset + 3);
            const qint64 width = header.u16BigEndian(offset + 5);
            const int components = int(header.byte(offset + 7));
            if (length < 8 + 3 * components)
                return {QStringLiteral("the JPEG is damaged: its frame header is too short")};
            int maxH = 1;
            int maxV = 1;
            for (int i = 0; i < components; ++i) {
                const quint32 sampling = header.byte(offset + 8 + 3 * i + 1);
                maxH = std::max(maxH, int(sampling >> 4));
                maxV = std::max(maxV, int(sampling & 0x0F));
            }
            frameBytes = 0;
            for (int i = 0; i < components; ++i) {
                const quint32 sampling = header.byte(offset + 8 + 3 * i + 1);
                const qint64 h = std::max<qint64>(1, sampling >> 4);
                const qint64 v = std::max<qint64>(1, sampling & 0x0F);
                const qint64 blocksWide = ((width * h + maxH - 1) / maxH + 7) / 8;
                const qint64 blocksHigh = ((height * v + maxV - 1) / maxV + 7) / 8;
                frameBytes += (blocksWide + h - 1) / h * h * ((blocksHigh + v - 1) / v * v) * 64 * 2;
            }
        }
        offset += length;
        if (jpegMetadata(marker) && !addMetadata(layout.metadata, markerOffset, offset - markerOffset))
            return {tooMuchMetadata("JPEG")};
        if (marker != 0xDA)
            continue;

        // Entropy-coded data runs to the next marker that is not a stuffed
        // byte or a restart
        ++scans;
        for (;;) {
            const qsizetype next = bytes.indexOf(char(0xFF), offset);
            if (next < 0 || next + 1 >= bytes.size())
                return {cutShort("JPEG")};
            const quint32 following = header.byte(next + 1);
            offset = next;
            if (following == 0x00 || (following >= 0xD0 && following <= 0xD7) || following == 0xFF) {
                offset = next + (following == 0xFF ? 1 : 2);
                continue;
            }
            break;
        }
    }
    if (scans == 0)
        return {QStringLiteral("the JPEG holds no picture data")};
    if (progressive || scans > 1)
        layout.coefficientBytes = frameBytes;
    return layout;
}

// Skips a run of GIF data sub-blocks; returns the offset after the
// terminating empty block, or -1 when the file ends first.
qint64 skipSubBlocks(const HeaderBytes &header, qint64 offset)
{
    for (;;) {
        if (!header.has(offset, 1))
            return -1;
        const qint64 size = header.byte(offset);
        offset += 1 + size;
        if (size == 0)
            return offset;
    }
}

// GIF: the blocks up to and including the whole of the first image, which is
// the picture Qt reads. Qt would show the rows a cut-short image lacks as
// black and call it a success.
QString checkGif(const QByteArray &bytes)
{
    const HeaderBytes header(bytes);
    if (!header.has(0, 13))
        return cutShort("GIF");
    const quint32 screenFlags = header.byte(10);
    qint64 offset = 13 + ((screenFlags & 0x80) ? 3 * (2 << (screenFlags & 7)) : 0);
    for (;;) {
        if (!header.has(offset, 1))
            return cutShort("GIF");
        const quint32 introducer = header.byte(offset);
        if (introducer == 0x21) {
            offset = skipSubBlocks(header, offset + 2);
        } else if (introducer == 0x2C) {
            if (!header.has(offset, 11))
                return cutShort("GIF");
            const quint32 imageFlags = header.byte(offset + 9);
            offset += 10 + ((imageFlags & 0x80) ? 3 * (2 << (imageFlags & 7)) : 0) + 1;
            return skipSubBlocks(header, offset) < 0 ? cutShort("GIF") : QString();
        } else if (introducer == 0x3B) {
            return QStringLiteral("the GIF holds no picture");
        } else {
            return QStringLiteral("the GIF is damaged: an unknown block");
        }
        if (offset < 0)
            return cutShort("GIF");
    }
}

} // namespace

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
    {
        check.compression = BitmapCompression::RunLength;
        const qint64 coloursUsed = infoSize >= 36 && header.has(46, 4) ? header.u32(46) : 0;
        check.fullColourTable = (coloursUsed == 0 ? qint64(1) << std::min(bitCount, 8) : coloursUsed) >= 256;
        if (pixelOffset + qint64(dataSize) > bytes.size())
            check.error = QStringLiteral("the bitmap is cut short: its header promises more "
                                         "compressed data than the file holds");
        break;
    }
    default:
        check.compression = BitmapCompression::Other;
        break;
    }
    return check;
}

Structure readStructure(const QByteArray &format, const QByteArray &bytes)
{
    // One walk through every chunk, segment and scan gives all of it
    if (format == "png") {
        PngLayout layout = readPng(bytes);
        return {layout.error, 0, std::move(layout.metadata)};
    }
    if (format == "jpeg" || format == "jpg") {
        JpegLayout layout = readJpeg(bytes);
        return {layout.error, layout.coefficientBytes, std::move(layout.metadata)};
    }
    if (format == "gif")
        return {checkGif(bytes)};
    if (format == "xbm")
        return {checkXbm(bytes)};
    if (format == "pbm" || format == "pgm" || format == "ppm")
        return {checkPlainNetpbm(bytes)};
    if (format == "xpm")
        return {QString(), xpmColourTableBytes(bytes)};
    return {};
}

void dropRanges(QByteArray &bytes, const QList<ByteRange> &ranges)
{
    if (ranges.isEmpty())
        return;
    char *data = bytes.data();
    qint64 kept = ranges.first().offset;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const qint64 from = ranges[i].offset + ranges[i].length;
        const qint64 to = i + 1 < ranges.size() ? ranges[i + 1].offset : bytes.size();
        std::memmove(data + kept, data + from, std::size_t(to - from));
        kept += to - from;
    }
    bytes.truncate(qsizetype(kept));
}

ByteRange iconEmbeddedPng(const QByteArray &bytes)
{
    // The first entry of the icon's directory: its size at 8, its offset at 12
    const HeaderBytes header(bytes);
    if (!header.has(0, 6 + 16))
        return {};
    const qint64 size = header.u32(6 + 8);
    const qint64 offset = header.u32(6 + 12);
    if (!header.has(offset, 8) || bytes.mid(offset, 8) != "\x89PNG\r\n\x1a\n")
        return {};
    // Qt's icon reader reads what the directory says, as far as the file goes
    return {offset, std::min(size, bytes.size() - offset)};
}

} // namespace Pictures::Formats
