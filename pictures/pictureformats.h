// What the headers and the structure of a picture file say before Qt decodes
// it: whether its data is all there, and how much memory its decoder will
// take beyond the picture itself. Private to the pictures library.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Pictures::Formats {

// Fields of a header in little- or big-endian order. `has` says whether a
// field lies inside the bytes; the readers take that as checked.
class HeaderBytes
{
public:
    explicit HeaderBytes(const QByteArray &bytes) : bytes(bytes) {}

    bool has(qint64 offset, qint64 size) const { return offset >= 0 && size >= 0 && offset + size <= bytes.size(); }
    quint32 byte(qint64 offset) const { return quint8(bytes[qsizetype(offset)]); }
    quint16 u16(qint64 offset) const { return quint16(byte(offset) | byte(offset + 1) << 8); }
    quint32 u32(qint64 offset) const
    {
        return byte(offset) | byte(offset + 1) << 8 | byte(offset + 2) << 16 | byte(offset + 3) << 24;
    }
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }
    quint16 u16BigEndian(qint64 offset) const { return quint16(byte(offset) << 8 | byte(offset + 1)); }
    quint32 u32BigEndian(qint64 offset) const
    {
        return byte(offset) << 24 | byte(offset + 1) << 16 | byte(offset + 2) << 8 | byte(offset + 3);
    }

private:
    const QByteArray &bytes;
};

enum class BitmapCompression { None, RunLength, Other };

struct BitmapCheck {
    QString error; // empty when the bitmap may be decoded
    BitmapCompression compression = BitmapCompression::None;
    bool fullColourTable = false; // 256 colours: no room for a transparent one
};

// Compares what a bitmap's headers promise with the bytes there are.
BitmapCheck checkBitmap(const QByteArray &bytes);

// A run of bytes in a file.
struct ByteRange {
    qint64 offset = 0;
    qint64 length = 0;
};

// What a file's structure says, read once: `format` is Qt's name for it.
struct Structure {
    // Why the file is cut short or damaged, or an empty string. Checked for
    // "png", "jpeg", "gif", "xbm", and "pbm", "pgm" and "ppm" written as
    // text; any other format is left to Qt's decoder, which refuses a
    // cut-short file itself.
    QString incomplete;
    // Memory the decoder takes beside the decoded picture, in bytes: the
    // coefficient buffers of a progressive or multi-scan JPEG, the colour
    // table of an XPM. 0 for the other formats.
    qint64 decoderExtraBytes = 0;
    // The parts of the file that hold only what Qt would keep beside the
    // pixels, in order: the texts, colour profile and other metadata chunks
    // of a PNG, the comment, Exif and colour profile segments of a JPEG.
    // Qt decodes the same pixels without them.
    QList<ByteRange> metadata = {};
};
Structure readStructure(const QByteArray &format, const QByteArray &bytes);

// Removes `ranges` (in order, not overlapping) from `bytes`, in place.
void dropRanges(QByteArray &bytes, const QList<ByteRange> &ranges);

// Where the PNG that is the first image of an icon lies in the file, which
// Qt's icon reader hands to its PNG reader as it is; an empty range when
// that image is no PNG.
ByteRange iconEmbeddedPng(const QByteArray &bytes);

} // namespace Pictures::Formats
