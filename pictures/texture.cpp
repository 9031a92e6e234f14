// Laying a picture over a box's background, and converting between colour
// longs and Qt's pixels.
#include "pictures/texture.h"

#include <algorithm>

namespace Pictures {

namespace {

// One channel of a picture over the background: (over * alpha + below *
// (255 - alpha)) / 255 rounded to nearest, in integers; the quotient is never
// a half, 255 being odd.
int blendChannel(int over, int below, int alpha)
{
    return (over * alpha + below * (255 - alpha) + 127) / 255;
}

} // namespace

Pixels::Raster composeTexture(const QImage &picture, std::int32_t background)
{
    // Fill the box with its background colour
    Pixels::Raster texture(background);
    if (picture.isNull())
        return texture;

    // Blend the part of the picture that falls inside the box over it,
    // unscaled
    const int width = std::min(picture.width(), Pixels::ImageSize);
    const int height = std::min(picture.height(), Pixels::ImageSize);
    const QImage source = picture.copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
    const QRgb under = rgbFromColorLong(background);
    for (int y = 0; y < height; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(in[x]);
            texture.setPixel(x, y,
                             colorLongFromRgb(qRgb(blendChannel(qRed(in[x]), qRed(under), alpha),
                                                   blendChannel(qGreen(in[x]), qGreen(under), alpha),
                                                   blendChannel(qBlue(in[x]), qBlue(under), alpha))));
        }
    }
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
    Pixels::Raster raster(0);
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(source.width(), Pixels::ImageSize);
    const int height = std::min(source.height(), Pixels::ImageSize);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            raster.setPixel(x, y, colorLongFromRgb(line[x]));
    }
    return raster;
}

} // namespace Pictures
