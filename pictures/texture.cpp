// Laying a picture over a box's background, and converting between colour
// longs and Qt's pixels.
#include "pictures/texture.h"

#include <algorithm>
#include <utility>

namespace Pictures {

namespace {

// One channel of a picture over the background: (over * alpha + below *
// (255 - alpha)) / 255 rounded to nearest, in integers; the quotient is never
// a half, 255 being odd.
int blendChannel(int over, int below, int alpha)
{
    return (over * alpha + below * (255 - alpha) + 127) / 255;
}

// Lays the picture's top-left side x side pixels over a box already
// filled with the background, through setPixel(x, y, colour long).
template <typename SetPixel>
void composeOver(const QImage &picture, std::int32_t background, int side, SetPixel setPixel)
{
    if (picture.isNull())
        return;

    // Blend the part of the picture that falls inside the box over it,
    // unscaled. RGB32 and ARGB32 lines are read as they are; any other
    // format is converted to ARGB32 first, a row at a time so that the
    // conversion takes next to no memory (loadPicture counts it), and RGB32
    // is opaque, as that conversion makes it (a channel blended at alpha 255
    // is the channel)
    const int width = std::min(picture.width(), side);
    const int height = std::min(picture.height(), side);
    const bool direct = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const bool opaque = picture.format() == QImage::Format_RGB32;
    const QRgb under = rgbFromColorLong(background);
    for (int y = 0; y < height; ++y) {
        const QImage row = direct ? QImage() : picture.copy(0, y, width, 1).convertToFormat(QImage::Format_ARGB32);
        const QRgb *in = reinterpret_cast<const QRgb *>(direct ? picture.constScanLine(y) : row.constScanLine(0));
        for (int x = 0; x < width; ++x) {
            if (opaque) {
                setPixel(x, y, colorLongFromRgb(in[x]));
                continue;
            }
            const int alpha = qAlpha(in[x]);
            setPixel(x, y,
                     colorLongFromRgb(qRgb(blendChannel(qRed(in[x]), qRed(under), alpha),
                                           blendChannel(qGreen(in[x]), qGreen(under), alpha),
                                           blendChannel(qBlue(in[x]), qBlue(under), alpha))));
        }
    }
}

} // namespace

Pixels::Raster composeTexture(const QImage &picture, std::int32_t background)
{
    Pixels::Raster texture;
    composeTexture(picture, background, texture);
    return texture;
}

void composeTexture(const QImage &picture, std::int32_t background, Pixels::Raster &texture)
{
    texture.fill(background);
    composeOver(picture, background, Pixels::ImageSize,
                [&texture](int x, int y, std::int32_t color) { texture.setPixel(x, y, color); });
}

Pixels::Picture composeTexture(const QImage &picture, std::int32_t background, int side)
{
    Pixels::Picture texture(side, side, background);
    composeOver(picture, background, side,
                [&texture](int x, int y, std::int32_t color) { texture.setPixel(x, y, color); });
    return texture;
}

QImage imageFromRaster(const Pixels::Raster &raster, const QRect &area)
{
    const QRect inside = area & QRect(0, 0, Pixels::ImageSize, Pixels::ImageSize);
    QImage image(inside.size(), QImage::Format_RGB32);
    for (int y = 0; y < inside.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < inside.width(); ++x)
            line[x] = rgbFromColorLong(raster.pixel(inside.left() + x, inside.top() + y));
    }
    return image;
}

Pixels::Raster rasterFromImage(const QImage &image)
{
    // Only the corner that is read is converted
    Pixels::Raster raster(0);
    const int width = std::min(image.width(), Pixels::ImageSize);
    const int height = std::min(image.height(), Pixels::ImageSize);
    const QImage source = image.copy(0, 0, width, height).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            raster.setPixel(x, y, colorLongFromRgb(line[x]));
    }
    return raster;
}

QImage premultipliedPicture(QImage picture)
{
    return std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace Pictures
