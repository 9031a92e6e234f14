// The values one image of glomeron-render is made with, how a frame of a
// sequence gets its own, and the options of a single run that makes the
// same image again.
#pragma once

#include "render/sliderscale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Cli {

// What the options of a single run set: the window's slider positions and
// light colour, the projection (perspective at the focal-length position, or
// not), the view of a world map and the instant the Sun lights it at.
struct ImageValues : Render::SliderPositions {
    bool lens = false;
    std::int16_t viewLongitude = 0;  // hundredths of a degree
    std::int16_t viewLatitude = 0;   // hundredths of a degree
    // Seconds since 1970 UTC (render/sunposition.h); without it the light
    // comes from the sliders' latitude and longitude
    std::optional<std::int64_t> sunTime;

    bool operator==(const ImageValues &) const = default;
};

// The positions --vary may change across frames.
enum class Varied { Latitude, Longitude, ViewLongitude, ViewLatitude, Power, Gamma, Phong };

// The slider position of `values` that `what` names.
std::int16_t &positionOf(ImageValues &values, Varied what);

// One --vary: a position that goes from `from` at frame 0 to `to` at the last.
struct Variation {
    Varied what = Varied::Latitude;
    int from = 0;
    int to = 0;
};

// The value of frame `index` of `count` (2 or more): each varied position
// goes linearly from its `from` at frame 0 to its `to` at the last frame, or,
// when the sequence cycles, to one step short of `to` (which frame 0 repeats):
// from + (to - from) * index / (count - 1), or / count. Each position is
// rounded to its own step (a view to hundredths of a degree) half away from
// zero.
ImageValues frameValues(const ImageValues &base, const QList<Variation> &variations, int index, int count,
                        bool cycle);

// A view in hundredths of a degree as --view-longitude takes it: whole
// degrees without a point (12, -180), others with the decimals they need
// (12.3, -0.05).
QString viewText(int hundredths);

// The settings a render pass reads for these values: those the window's
// pass reads for the same slider positions.
using Render::settingsFor;

// Where the texture comes from: a picture, a world map, or neither; and the
// map of the night side laid under the Sun's light, if any.
struct TextureSource {
    QString texture;
    QString worldMap;
    QString nightMap;
};

// The options of a single run that renders the image of `values`, in the
// order --help lists them, each at its plain option, leaving out those at
// their defaults; without OUTPUT. Paths as given.
QStringList imageOptions(const TextureSource &source, const ImageValues &values, bool transparent);

// The options that make the texture a world map gives for the view of
// `values`.
QStringList textureOptions(const TextureSource &source, const ImageValues &values);

// A colour long as the RRGGBB the colour options take, red first.
QString colorText(std::int32_t colorLong);

// The arguments joined by blanks, each quoted for a POSIX shell where it
// holds anything but letters, digits and _@%+=:,./-
QString shellQuoted(const QStringList &arguments);

} // namespace Cli
