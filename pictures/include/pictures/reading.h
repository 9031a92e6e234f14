// Reading picture files safely: any format the installed Qt reads, under a
// memory limit, refusing pictures whose data is cut short or would hand back
// memory the decoder never wrote.
#pragma once

#include <QImage>
#include <QString>

namespace Pictures {

// The most memory one load may take, in megabytes: the file, the decoded
// picture and the decoder's own buffers together.
constexpr int PictureAllocationLimitMB = 128;

struct PictureLoad {
    QImage picture;   // null when the load failed
    QString error;    // why, in plain words, for a message naming the file; empty on success
    bool ok() const { return !picture.isNull(); }
};

// Reads any picture format the installed Qt reads, when the load fits in
// the limit, counted before decoding from the headers as the decoders
// allocate: the picture at its format's bytes per pixel (eight for a 16-bit
// PNG), the coefficients of a progressive JPEG, the colour table of an XPM.
// A picture whose data ends early is refused in every format, as is a bitmap
// whose pixel data overlaps its header (Qt would hand back rows of
// uninitialised memory or grey or black in place of the missing data);
// pixels a run-length bitmap skips come back transparent. Only regular files
// are read, so a pipe or a device cannot block the caller.
PictureLoad loadPicture(const QString &path);
PictureLoad loadPicture(const QByteArray &bytes);

} // namespace Pictures
