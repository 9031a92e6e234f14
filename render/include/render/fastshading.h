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

#include "pixels/raster.h"
#include "render/gammasteps.h"
#include "render/passparameters.h"
#include "render/spheregeometry.h"

#include <array>
#include <cmath>
#include <memory>

namespace Render {

// The steps of the gamma curve of the last gamma asked for; a pass holds on
// to its own.
class GammaStepsCache
{
public:
    // The steps for a position of the gamma slider, where they are known to
    // hold, and its exponent; null for any other position.
    std::shared_ptr<const GammaSteps> stepsFor(std::int16_t gammaValue, float exponent);

private:
    std::shared_ptr<const GammaSteps> last;
};

class FastShading
{
public:
    // The tables for a pass, the gamma steps from the cache.
    FastShading(const PassParameters &parameters, GammaStepsCache &gammaSteps);

    // Sets the 256 pixels of column x of the image from the column's
    // geometry and the texture's pixels.
    void shadeColumn(const PixelGeometry *geometry, const Pixels::Raster &texture, Pixels::Raster &image,
                     int x) const;

    // The colour long of one hit, with the normal of `pixel` (its texel
    // index is not read) and the texel colour `texel` (-1, outside the box,
    // is white): the pixel shadeColumn gives, and so the kernel's.
    std::int32_t shadePixel(const PixelGeometry &pixel, std::int32_t texel) const;

    // The steps of one lit pixel, each as shadeColumn takes it:
    // s, Dot of the light direction and the normal raised to the Phong
    // exponent where positive, else 0;
    float shadingFactor(const PixelGeometry &pixel) const
    {
        return phong == 1.0f ? factorOf<true>(pixel) : factorOf<false>(pixel);
    }

    // light * texel * s * power, from the left, for channel 0 (red), 1
    // (green) or 2 (blue) of a texel's colour long;
    double channelValue(int channel, std::int32_t texel, float s) const
    {
        const std::uint32_t byte = (static_cast<std::uint32_t>(texel) >> (8 * channel)) & 0xFFu;
        return valueOf(lightTimesQuotient[std::size_t(channel)][byte], s);
    }

    // and the byte of such a value after the gamma curve.
    std::int32_t channelByteOf(double value) const;

private:
    enum class GammaWay { Identity, Steps, Pow };

    template <GammaWay way, bool phongIsOne>
    void shade(const PixelGeometry *geometry, const std::int32_t *texture, std::int32_t *image, int x) const;

    // s, then light * texel * s * power per channel, each raised to the
    // gamma exponent and made a byte.
    template <GammaWay way, bool phongIsOne>
    std::int32_t colourOf(const PixelGeometry &pixel, std::uint32_t texel) const
    {
        const float s = factorOf<phongIsOne>(pixel);
        const double red = valueOf(lightTimesQuotient[0][texel & 0xFFu], s);
        const double green = valueOf(lightTimesQuotient[1][(texel >> 8) & 0xFFu], s);
        const double blue = valueOf(lightTimesQuotient[2][(texel >> 16) & 0xFFu], s);
        return byteOf<way>(red) + 256 * byteOf<way>(green) + 65536 * byteOf<way>(blue);
    }

    // Dot in double, rounded once; both vectors have length 1 or so, which
    // keeps it far from the kernel's limits
    template <bool phongIsOne>
    float factorOf(const PixelGeometry &pixel) const
    {
        float s = static_cast<float>((lightX * double(pixel.nx) + lightY * double(pixel.ny))
                                     + lightZ * double(pixel.nz));
        if (!(s > 0.0f))
            return 0.0f;
        if constexpr (!phongIsOne)
            s = static_cast<float>(std::pow(double(s), double(phong)));
        return s;
    }

    // (light * texel, from the table) * s * power
    double valueOf(double lightTimesTexel, float s) const { return lightTimesTexel * double(s) * power; }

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
    std::shared_ptr<const GammaSteps> steps;
};

} // namespace Render
