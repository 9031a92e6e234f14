// What Qt's own reader makes of a bitmap, as the program read every bitmap
// before it read the uncompressed ones itself: the yardstick that the
// program's own bitmap reader is held to, by the tests and the fuzz target.
#pragma once

#include "pictures/reading.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cstddef>
#include <cstring>

namespace QtBitmaps {

// True for a bitmap the program reads without Qt's reader: no compression
// and a Windows information header. The others (run-length, bit fields,
// OS/2 headers) go to Qt's reader, whose run-length skips the program
// deliberately changes.
inline bool uncompressedWindowsBitmap(const QByteArray &bytes)
{
    if (bytes.size() < 34 || !bytes.startsWith("BM"))
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes.constData() + 14);
    return (headerSize == 40 || headerSize == 108 || headerSize == 124)
        && qFromLittleEndian<quint32>(bytes.constData() + 30) == 0;
}

// Qt's reader under the program's memory limit, decoding into a picture of
// the size and format the header gives, allocated and zeroed first (and so
// not counted against Qt's own limit), or into one of its own where it needs
// another format. A null image when it refuses the bytes.
inline QImage qtPicture(const QByteArray &bytes)
{
    QImageReader::setAllocationLimit(Pictures::PictureAllocationLimitMB);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage picture;
    if (reader.size().isValid() && reader.imageFormat() != QImage::Format_Invalid) {
        picture = QImage(reader.size(), reader.imageFormat());
        if (picture.isNull())
            return picture;
        std::memset(picture.bits(), 0, std::size_t(picture.sizeInBytes()));
    }
    if (!reader.read(&picture))
        return QImage();
    return picture;
}

} // namespace QtBitmaps
