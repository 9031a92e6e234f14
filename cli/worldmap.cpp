// Resampling a world map into the texture box.
#include "cli/worldmap.h"

#include "pictures/texture.h"
#include "render/framepass.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>
#include <utility>

namespace Cli {

namespace {

// A channel to the nearest whole value within 0 ... 255.
int channelOf(double value)
{
    return std::clamp(static_cast<int>(std::floor(value + 0.5)), 0, 255);
}

} // namespace

Pictures::PictureLimit worldMapLimit(int textureSide)
{
    const Render::MapSize smallest = Render::smallestUsefulMap(textureSide);
    Pictures::PictureLimit limit;
    limit.bytes = qint64(Pictures::WorldMapAllocationLimitMB) * 1024 * 1024;
    limit.use = Pictures::PictureUse::WholePremultiplied;
    limit.shrinkAbove = qint64(Pictures::PictureAllocationLimitMB) * 1024 * 1024;
    limit.smallestSize = QSize(smallest.width, smallest.height);
    return limit;
}

WorldMap::WorldMap(QImage map) : premultiplied(Pictures::premultipliedPicture(std::move(map))) {}

// The texel (column, row) of a box whose lookup takes `half` for 127.5.
QRgb WorldMap::texel(const Render::GlobeRotation &rotation, int column, int row, double half, QRgb under) const
{
    // The four map pixels around the texel's place, and their weights
    const Render::MapSample sample =
        Render::mapSample(rotation.texelPlace(column, row, half), premultiplied.width(), premultiplied.height());
    const QRgb *top = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(sample.top));
    const QRgb *bottom = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(sample.bottom));
    const QRgb pixels[4] = {top[sample.left], top[sample.right], bottom[sample.left], bottom[sample.right]};
    const double weights[4] = {(1.0 - sample.across) * (1.0 - sample.down), sample.across * (1.0 - sample.down),
                               (1.0 - sample.across) * sample.down, sample.across * sample.down};

    // Blend them premultiplied, then lay the result over the background
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;
    for (int k = 0; k < 4; ++k) {
        red += weights[k] * qRed(pixels[k]);
        green += weights[k] * qGreen(pixels[k]);
        blue += weights[k] * qBlue(pixels[k]);
        alpha += weights[k] * qAlpha(pixels[k]);
    }
    const double uncovered = (255.0 - alpha) / 255.0;
    return qRgb(channelOf(red + uncovered * qRed(under)), channelOf(green + uncovered * qGreen(under)),
                channelOf(blue + uncovered * qBlue(under)));
}

Pixels::Raster WorldMap::texture(const Render::GlobeView &view, std::int32_t background) const
{
    Pixels::Raster texture(background);
    if (premultiplied.isNull())
        return texture;
    const QRgb under = Pictures::rgbFromColorLong(background);
    const Render::GlobeRotation rotation(view);
    for (int row = 0; row < Pixels::ImageSize; ++row) {
        for (int column = 0; column < Pixels::ImageSize; ++column)
            texture.setPixel(column, row,
                             Pictures::colorLongFromRgb(texel(rotation, column, row, Render::HalfBox, under)));
    }
    return texture;
}

Pixels::Picture WorldMap::texture(const Render::GlobeView &view, std::int32_t background, int side, int threads) const
{
    Pixels::Picture texture(side, side, background);
    if (premultiplied.isNull())
        return texture;
    const QRgb under = Pictures::rgbFromColorLong(background);
    const Render::GlobeRotation rotation(view);
    const double half = double(side - 1) / 2.0;

    // Bands of rows, one a thread for a large box; each texel is the same
    // whichever thread works it out
    const int bands = std::int64_t(side) * side >= Render::ThreadedPixels ? std::max(1, threads) : 1;
    const auto band = [&](int index) {
        for (int row = index; row < side; row += bands) {
            for (int column = 0; column < side; ++column)
                texture.setPixel(column, row, Pictures::colorLongFromRgb(texel(rotation, column, row, half, under)));
        }
    };
    std::vector<std::thread> helpers;
    for (int index = 1; index < bands; ++index)
        helpers.emplace_back(band, index);
    band(0);
    for (std::thread &helper : helpers)
        helper.join();
    return texture;
}

} // namespace Cli
