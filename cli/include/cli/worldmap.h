// A world map turned into the texture box's 256 x 256 layout for a view.
#pragma once

#include "pictures/reading.h"
#include "pixels/picture.h"
#include "pixels/raster.h"
#include "render/globemap.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace Cli {

struct DayAndNight;

// What a world map is loaded under for a textureSide x textureSide texture
// box: up to 1 GB, converted whole to four bytes a pixel; a map whose load
// would take more than the 128 MB of any other picture is decoded at the
// smallest scale that still gives two map pixels per texel at the box's
// centre (Render::smallestUsefulMap). A map within 128 MB is never scaled.
Pictures::PictureLimit worldMapLimit(int textureSide);

class WorldMap
{
public:
    // An equirectangular map of the whole globe, any size, loaded under
    // worldMapLimit (PictureUse::WholePremultiplied): a map no one else
    // holds is converted in place where it can be.
    explicit WorldMap(QImage map);

    // The texture box for this view: each texel takes the map's colour at the
    // place the render pass's lookup puts it, bilinear between the four map
    // pixels around that place (premultiplied, so transparent pixels lend no
    // colour), laid over `background` where the map is not opaque.
    Pixels::Raster texture(const Render::GlobeView &view, std::int32_t background) const;

    // The same into the S x S texture box of an image S pixels across, a
    // large box's rows shared among `threads` threads.
    Pixels::Picture texture(const Render::GlobeView &view, std::int32_t background, int side, int threads) const;

private:
    friend DayAndNight dayAndNight(const WorldMap &, const WorldMap *, const Render::GlobeView &, int, int);

    // A map to resample, the colour it is laid over, and the box it fills.
    struct Layer {
        const WorldMap *map;
        QRgb under;
        Pixels::Picture *box;
    };
    static void resample(const Render::GlobeView &view, int side, int threads, const std::vector<Layer> &layers);
    QRgb texel(const Render::MapSample &sample, QRgb under) const;

    QImage premultiplied;
};

// A world map's texture box and, when there is a night map, its box for one
// view, side x side each: what WorldMap::texture gives for each, the map
// laid over the texture box's teal and the night map over black (where it
// is not opaque it lends no light), worked out together. Each texel's place
// on the globe is found once for both, and its map pixels once when the two
// maps are the same size. Without a night map, `night` is empty.
struct DayAndNight {
    Pixels::Picture day;
    Pixels::Picture night;
};
DayAndNight dayAndNight(const WorldMap &map, const WorldMap *night, const Render::GlobeView &view, int side,
                        int threads);

} // namespace Cli
