// Counting the memory a picture load takes before anything is decoded, as
// the decoders and the caller's conversion of the picture allocate. Private
// to the pictures library.
#pragma once

#include "pictureformats.h"
#include "pictures/reading.h"

#include <QImage>
#include <QSize>

namespace Pictures {

// What a load holds beside the decoded picture.
struct LoadHeld {
    qint64 fileBytes = 0;           // the file as read, and any copy made of it for the decoder
    qint64 decoderExtraBytes = 0;   // the decoder's own buffers
    Formats::BitmapCheck bitmap;    // a run-length bitmap is decoded twice
};

// The bytes of a decoded picture: its rows padded to four bytes, at the
// depth of its format (four bytes a pixel where only decoding tells).
qint64 pictureBytes(const QSize &size, QImage::Format format);

// Why a load of a picture of this size and format (from its header, or as
// decoded) would take more than the limit, or an empty string when it fits.
QString checkMemory(const QSize &size, QImage::Format format, const LoadHeld &held, const PictureLimit &limit);

// The same refusal for a figure counted elsewhere.
QString tooLarge(qint64 bytes, const PictureLimit &limit);

} // namespace Pictures
