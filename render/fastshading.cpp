// Shading a column from cached geometry, bit for bit as the kernel shades it.
#include "render/fastshading.h"

#include "render/colourbytes.h"
#include "render/sliders.h"

#include <bit>
#include <cmath>
#include <memory>

namespace Render {

namespace {

using Pixels::ImageSize;

} // namespace

// Hands out shared gamma steps for an exponent: null when the gamma value lies outside the
// slider's range, the cached steps when the exponent matches the last one bit for bit, otherwise
// new steps that replace the cached ones.
std::shared_ptr<const GammaSteps> GammaStepsCache::stepsFor(std::int16_t gammaValue, float exponent)
{
    if (!Sliders::Gamma.holds(gammaValue))
        return nullptr;
    // Compared as bits, not as floats, so a NaN exponent matches the cached steps and 0.0 and -0.0
    // count as different; holders of older steps keep them alive through their shared pointers.
    if (!last || std::bit_cast<std::uint32_t>(last->exponent()) != std::bit_cast<std::uint32_t>(exponent))
        last = std::make_shared<const GammaSteps>(exponent);
    return last;
}

// Starts the gamma way at Pow, which stays in force when neither the identity nor the steps apply.
FastShading::FastShading(const PassParameters &parameters, GammaStepsCache &gammaSteps)
    : lightX(parameters.lightDir.x)
    , lightY(parameters.lightDir.y)
    , lightZ(parameters.lightDir.z)
    , phong(parameters.phong)
    , power(parameters.power)
    , gammaExponent(parameters.gammaExponent)
    , gammaWay(GammaWay::Pow)
{
    // The light channel times every texel byte's quotient
    const float light[3] = {parameters.light.r, parameters.light.g, parameters.light.b};
    // Three rows of 256 products, formed in double from the float light and quotient, computed
    // once here rather than for every pixel.
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (std::size_t b = 0; b < 256; ++b)
            lightTimesQuotient[channel][b] = double(light[channel]) * double(ChannelQuotients[b]);
    }

    // An exponent of exactly 1 is the identity; otherwise the steps where
    // they are known to hold, and pow elsewhere
    if (gammaExponent == 1.0f) {
        // Exact comparison: an exponent such as 1.0001 still goes through the steps or pow.
        gammaWay = GammaWay::Identity;
    } else {
        // A null result (gamma value out of range) or unusable steps leave the way at Pow.
        steps = gammaSteps.stepsFor(parameters.gammaValue, gammaExponent);
        if (steps && steps->usable())
            gammaWay = GammaWay::Steps;
    }
}

// With the way as a template argument, each instantiation holds one conversion and no branch at
// run time.
template <FastShading::GammaWay way>
std::int32_t FastShading::byteOf(double value) const
{
    if constexpr (way == GammaWay::Identity)
        return channelByte(static_cast<float>(value));
    else if constexpr (way == GammaWay::Steps)
        return steps->byte(value);
    else
        return GammaSteps::byteByPow(value, gammaExponent);
}

// The run-time choice for single values; Pow breaks out of the switch, so it and any other value
// end at pow.
std::int32_t FastShading::channelByteOf(double value) const
{
    switch (gammaWay) {
    case GammaWay::Identity:
        return byteOf<GammaWay::Identity>(value);
    case GammaWay::Steps:
        return byteOf<GammaWay::Steps>(value);
    case GammaWay::Pow:
        break;
    }
    return byteOf<GammaWay::Pow>(value);
}

// Fills column x from top to bottom; pixel (x, y) sits at y * 256 + x.
template <FastShading::GammaWay way, bool phongIsOne>
void FastShading::shade(const PixelGeometry *geometry, const std::int32_t *texture, std::int32_t *image, int x) const
{
    for (int y = 0; y < ImageSize; ++y) {
        const PixelGeometry &pixel = geometry[y];
        // A pixel whose geometry missed keeps colour 0, black; a negative texel index reads -1,
        // all bits set.
        std::int32_t colour = 0;
        // A texel outside the box reads -1, which is white
        if (pixel.texel != MissedTexel)
            colour = colourOf<way, phongIsOne>(
                pixel, static_cast<std::uint32_t>(pixel.texel < 0 ? -1 : texture[pixel.texel]));
        image[y * ImageSize + x] = colour;
    }
}

// Picks one of six instantiations once for the column, so the loop never tests the gamma way or
// phong; phong counts as one only when it is exactly 1.0f.
void FastShading::shadeColumn(const PixelGeometry *geometry, const Pixels::Raster &texture, Pixels::Raster &image,
                              int x) const
{
    const std::int32_t *texels = texture.data();
    std::int32_t *pixels = image.data();
    const bool phongIsOne = phong == 1.0f;
    switch (gammaWay) {
    case GammaWay::Identity:
        if (phongIsOne)
            shade<GammaWay::Identity, true>(geometry, texels, pixels, x);
        else
            shade<GammaWay::Identity, false>(geometry, texels, pixels, x);
        break;
    case GammaWay::Steps:
        if (phongIsOne)
            shade<GammaWay::Steps, true>(geometry, texels, pixels, x);
        else
            shade<GammaWay::Steps, false>(geometry, texels, pixels, x);
        break;
    case GammaWay::Pow:
        if (phongIsOne)
            shade<GammaWay::Pow, true>(geometry, texels, pixels, x);
        else
            shade<GammaWay::Pow, false>(geometry, texels, pixels, x);
        break;
    }
}

// Uses the same choice of instantiation for one pixel, shading the texel as given.
std::int32_t FastShading::shadePixel(const PixelGeometry &pixel, std::int32_t texel) const
{
    const std::uint32_t colour = static_cast<std::uint32_t>(texel);
    const bool phongIsOne = phong == 1.0f;
    switch (gammaWay) {
    case GammaWay::Identity:
        return phongIsOne ? colourOf<GammaWay::Identity, true>(pixel, colour)
                          : colourOf<GammaWay::Identity, false>(pixel, colour);
    case GammaWay::Steps:
        return phongIsOne ? colourOf<GammaWay::Steps, true>(pixel, colour)
                          : colourOf<GammaWay::Steps, false>(pixel, colour);
    case GammaWay::Pow:
        break;
    }
    return phongIsOne ? colourOf<GammaWay::Pow, true>(pixel, colour) : colourOf<GammaWay::Pow, false>(pixel, colour);
}

} // namespace Render
