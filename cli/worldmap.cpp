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

// The texel of this map at the place `sample` was taken for, laid over
// `under`.
QRgb WorldMap::texel(const Render::MapSample &sample, QRgb under) const
{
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

// Fills each layer's box with its map for the view. Each texel's place is
// worked out once for every layer, and its four map pixels once for layers
// whose maps have the same size. A large box's rows are shared out among
// `threads` threads; each texel is the same whichever thread works it out.
void WorldMap::resample(const Render::GlobeView &view, int side, int threads, const std::vector<Layer> &layers)
{
    const Render::GlobeRotation rotation(view);
    const double half = double(side - 1) / 2.0;
    const int bands = std::int64_t(side) * side >= Render::ThreadedPixels ? std::max(1, threads) : 1;
    const auto band = [&](int index) {
        for (int row = index; row < side; row += bands) {
            for (int column = 0; column < side; ++column) {
                const Render::GlobePoint place = rotation.texelPlace(column, row, half);
                Render::MapSample sample;
                QSize sampled;
                for (const Layer &layer : layers) {
                    const QSize size = layer.map->premultiplied.size();
                    if (size != sampled) {
                        sample = Render::mapSample(place, size.width(), size.height());
                        sampled = size;
                    }
                    layer.box->setPixel(column, row, Pictures::colorLongFromRgb(layer.map->texel(sample, layer.under)));
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int index = 1; index < bands; ++index)
        helpers.emplace_back(band, index);
    band(0);
    for (std::thread &helper : helpers)
        helper.join();
}

Pixels::Raster WorldMap::texture(const Render::GlobeView &view, std::int32_t background) const
{
    return Pixels::rasterOf(texture(view, background, Pixels::ImageSize, 1));
}

Pixels::Picture WorldMap::texture(const Render::GlobeView &view, std::int32_t background, int side, int threads) const
{
    Pixels::Picture texture(side, side, background);
    if (!premultiplied.isNull())
        resample(view, side, threads, {Layer{this, Pictures::rgbFromColorLong(background), &texture}});
    return texture;
}

DayAndNight dayAndNight(const WorldMap &map, const WorldMap *night, const Render::GlobeView &view, int side,
                        int threads)
{
    DayAndNight boxes{Pixels::Picture(side, side, Pixels::TextureBackground), Pixels::Picture()};
    std::vector<WorldMap::Layer> layers;
    if (!map.premultiplied.isNull())
        layers.push_back({&map, Pictures::rgbFromColorLong(Pixels::TextureBackground), &boxes.day});
    if (night) {
        boxes.night = Pixels::Picture(side, side, 0);
        if (!night->premultiplied.isNull())
            layers.push_back({night, Pictures::rgbFromColorLong(0), &boxes.night});
    }
    WorldMap::resample(view, side, threads, layers);
    return boxes;
}

} // namespace Cli
