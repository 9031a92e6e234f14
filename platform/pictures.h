// Picture files and the in-memory images of the two picture boxes: reading a
// picture safely, laying it over a box's background, and writing the image
// box atomically as a bitmap or PNG. Needs QtGui only, no widgets, so the
// command-line renderer uses it too.
#pragma once

#include "render/raster.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace Platform {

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

// The 256 x 256 image a texture box shows: the background colour (0x00BBGGRR),
// with the picture drawn unscaled at the top-left, cut at 256 x 256, each
// channel blended as (picture * alpha + background * (255 - alpha)) / 255
// rounded to nearest. Format_RGB32.
QImage composeTexture(const QImage &picture, std::int32_t background);

// Colour longs (0x00BBGGRR) and 256 x 256 RGB32 images, converted exactly.
// rasterFromImage reads the top-left 256 x 256 pixels; any it lacks are 0.
Render::Raster rasterFromImage(const QImage &image);
QImage imageFromRaster(const Render::Raster &raster);

// A colour long to a QRgb and back.
constexpr QRgb rgbFromColorLong(std::int32_t color)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(color);
    return qRgb(int(bits & 0xFFu), int((bits >> 8) & 0xFFu), int((bits >> 16) & 0xFFu));
}
constexpr std::int32_t colorLongFromRgb(QRgb rgb)
{
    return std::int32_t(qRed(rgb)) | std::int32_t(qGreen(rgb)) << 8 | std::int32_t(qBlue(rgb)) << 16;
}

// Writes the image as a 24-bit uncompressed Windows bitmap, or as PNG,
// through a temporary file renamed over the target, so a failure leaves any
// existing file as it was. On failure returns false and sets *error.
bool saveBitmap(const QImage &image, const QString &path, QString *error);
bool savePng(const QImage &image, const QString &path, QString *error);

} // namespace Platform
