// Between pictures and the pixel store: a picture laid over a box's
// background, and the one exact conversion between colour longs and Qt's
// pixels.
#pragma once

#include "pixels/picture.h"
#include "pixels/raster.h"

#include <QImage>
#include <QRect>

#include <cstdint>

namespace Pictures {

// The 256 x 256 pixels a texture box shows: the background colour
// (0x00BBGGRR), with the picture drawn unscaled at the top-left, cut at
// 256 x 256, each channel blended as (picture * alpha + background *
// (255 - alpha)) / 255 rounded to nearest.
Pixels::Raster composeTexture(const QImage &picture, std::int32_t background);

// The same, into a raster the caller holds (a 256 KB value a caller may
// rather not copy).
void composeTexture(const QImage &picture, std::int32_t background, Pixels::Raster &texture);

// The S x S texture box of an image S pixels across (glomeron-render's
// --size), composed the same way.
Pixels::Picture composeTexture(const QImage &picture, std::int32_t background, int side);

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

// The pixels of `area` (the whole raster by default) as an RGB32 image of
// that size.
QImage imageFromRaster(const Pixels::Raster &raster,
                       const QRect &area = QRect(0, 0, Pixels::ImageSize, Pixels::ImageSize));

// The top-left 256 x 256 pixels of an image; any it lacks are 0.
Pixels::Raster rasterFromImage(const QImage &image);

// The whole picture as ARGB32 premultiplied: converted in place when it has
// four bytes a pixel and is not shared, which is what loadPicture counts for
// PictureUse::WholePremultiplied; a picture of another depth is converted
// into a new image beside it.
QImage premultipliedPicture(QImage picture);

} // namespace Pictures
