// Reading picture files safely: any format the installed Qt reads, under a
// memory limit, refusing pictures whose data is cut short or would hand back
// memory the decoder never wrote.
#pragma once

#include <QImage>
#include <QString>

namespace Pictures {

// The most memory one picture may take while it is decoded, in megabytes.
constexpr int PictureAllocationLimitMB = 128;

struct PictureLoad {
    QImage picture;   // null when the load failed
    QString error;    // why, for a message naming the file; empty on success
    bool ok() const { return !picture.isNull(); }
};

// Reads any picture format the installed Qt reads, under the allocation
// limit (counted as Qt counts it, four bytes a pixel). A bitmap whose pixel
// data is shorter than its header says, or overlaps its header, is refused
// (Qt would hand back rows of uninitialised memory); pixels a run-length
// bitmap skips come back transparent. Only regular files are read, so a pipe
// or a device cannot block the caller.
PictureLoad loadPicture(const QString &path);
PictureLoad loadPicture(const QByteArray &bytes);

} // namespace Pictures
