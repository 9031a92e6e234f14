// The Sun's light for a view of a world map, and the night side laid under
// it. docs/numeric-model.md, "The Sun", gives the arithmetic.
#pragma once

#include "kernel/graphics.h"
#include "render/globemap.h"

#include <cstdint>

namespace Render {

// The light direction a pass reads (its lightpos) when the Sun stands over
// `subsolar`: the unit vector from the globe's centre towards that place in
// the pass's frame for `view` (x right, y down, z away from the viewer, so
// the Sun over the centre of the view gives (0, 0, -1)). Double throughout,
// as GlobeRotation::normal; each component rounded once to float32; w = 0.
// The pass normalises it as it does any light.
Graphics::Vector sunLightpos(const GlobePoint &subsolar, const GlobeView &view);

// The share of the night map where the cosine between the surface normal
// and the light is `cosine` (the float32 the pass raises to the Phong
// exponent, before it is clamped at 0): min(1, max(0, -cosine / sin(6 deg))),
// in double, with the C library's sin and pi = 3.141592653589793. 0 on the
// lit side and at the terminator, 1 from the Sun 6 degrees below the horizon
// on (civil twilight), a ramp in the cosine between; a NaN gives 0.
double nightWeight(float cosine);

// One channel of a pixel on the night side: min(255, day + the night byte
// times `weight` (0 ... 1, as nightWeight gives it), the product rounded to
// double and then to a whole number, half to even).
std::uint8_t nightChannel(std::uint8_t day, std::uint8_t night, double weight);

// nightChannel with the weight of `cosine`.
std::uint8_t nightBlend(std::uint8_t day, std::uint8_t night, float cosine);

// A ray's colour long `day` with the night texel `night` (a colour long) at
// this cosine: each of the three channels by nightChannel with the cosine's
// weight. A weight of 0 leaves every channel as it is.
std::int32_t nightPixel(std::int32_t day, std::int32_t night, float cosine);

} // namespace Render
