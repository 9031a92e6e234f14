// The night side laid over an image a pass has drawn: where the Sun does not
// light the globe, the night map's texel at the same point of the sphere is
// added to the shaded colour (sunlight.h: nightBlend). docs/numeric-model.md,
// "The night side", gives the arithmetic.
#pragma once

#include "pixels/raster.h"
#include "render/renderpass.h"

namespace Render {

class Context;

// Blends the night box into `image`, which a pass has just drawn with
// `settings` and `projection` (the one the pass cast its rays with, its zoom
// included). Each pixel whose ray meets the sphere reads the night box where
// the pass read the texture box (Point's rules: white outside the box) and
// takes nightBlend of each channel, with the float32 Dot of the pass's
// normalised light and the normal there; pixels that miss keep their colour.
// The rays are those the pass cast: the context's traced columns where the
// pass takes them, traceRay elsewhere.
void layNightSide(const Settings &settings, const Projection &projection, Context &context,
                  const Pixels::Raster &nightBox, Pixels::Raster &image);

} // namespace Render
