// The shading of a column from its cached geometry: the kernel's Dot,
// ColorFromLong, products and ColorToLong written out, with three tables
// made once for the pass in place of the work they save on every pixel:
// - the light colour times each of the 256 channel quotients of
//   ColorFromLong (exact in double), so a texel costs three look-ups;
// - the gamma curve's steps (GammaSteps), so pow is called for almost no
//   channel;
// - the bytes of ColorToLong rounded without a library call.
// Every pixel comes out as the kernel's pixel, bit for bit.
#pragma once

#include "passparameters.h"
#include "pixels/raster.h"
#include "render/gammasteps.h"
#include "render/spheregeometry.h"

#include <array>

namespace Render {

class FastShading
{
public:
    explicit FastShading(const PassParameters &parameters);

    // Sets the 256 pixels of column x of the image from the column's
    // geometry and the texture's pixels.
    void shadeColumn(const PixelGeometry *geometry, const Pixels::Raster &texture, Pixels::Raster &image,
                     int x) const;

private:
    enum class GammaWay { Identity, Steps, Pow };

    template <GammaWay way, bool phongIsOne>
    void shade(const PixelGeometry *geometry, const std::int32_t *texture, std::int32_t *image, int x) const;

    template <GammaWay way>
    std::int32_t byteOf(double value) const;

    // lightTimesQuotient[channel][byte] = light channel * byte / 255, each a
    // float32, so the product is exact in double.
    std::array<std::array<double, 256>, 3> lightTimesQuotient{};
    double lightX;
    double lightY;
    double lightZ;
    float phong;
    double power;
    float gammaExponent;
    GammaWay gammaWay;
    const GammaSteps *steps = nullptr;
};

// The steps of the gamma curve for a position of the gamma slider (1 ...
// 500, where they are known to hold) and its exponent; the steps of the
// last gamma asked for are kept. Null for any other position.
const GammaSteps *gammaStepsFor(std::int16_t gammaValue, float exponent);

} // namespace Render
