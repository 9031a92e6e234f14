// The Sun's light direction for a view, and the night side's blend.
#include "render/sunlight.h"

#include <algorithm>
#include <cmath>

namespace Render {

namespace {

constexpr double Pi = 3.141592653589793;

// The sine of the Sun's depth below the horizon where the night map shows
// in full: 6 degrees, the end of civil twilight.
const double TwilightSine = std::sin(6.0 * Pi / 180.0);

} // namespace

// Double throughout; each component rounded once to float32.
Graphics::Vector sunLightpos(const GlobePoint &subsolar, const GlobeView &view)
{
    const SpherePoint towardsSun = GlobeRotation(view).normal(subsolar);
    return Graphics::MakeVector(static_cast<float>(towardsSun.x), static_cast<float>(towardsSun.y),
                                static_cast<float>(towardsSun.z));
}

// Double; the quotient rounded once.
double nightWeight(float cosine)
{
    // Compared so that a NaN lands on 0
    const double weight = -double(cosine) / TwilightSine;
    if (!(weight > 0.0))
        return 0.0;
    return std::min(weight, 1.0);
}

// The product rounded to double, then to a whole number, half to even.
std::uint8_t nightChannel(std::uint8_t day, std::uint8_t night, double weight)
{
    const int lights = static_cast<int>(std::nearbyint(double(night) * weight));
    return static_cast<std::uint8_t>(std::min(255, int(day) + lights));
}

// As nightWeight, then nightChannel.
std::uint8_t nightBlend(std::uint8_t day, std::uint8_t night, float cosine)
{
    return nightChannel(day, night, nightWeight(cosine));
}

std::int32_t nightPixel(std::int32_t day, std::int32_t night, float cosine)
{
    const double weight = nightWeight(cosine);
    if (weight == 0.0)
        return day;
    std::int32_t pixel = 0;
    for (const int shift : {0, 8, 16}) {
        const std::uint8_t dayByte = static_cast<std::uint8_t>((day >> shift) & 0xFF);
        const std::uint8_t nightByte = static_cast<std::uint8_t>((night >> shift) & 0xFF);
        pixel |= std::int32_t(nightChannel(dayByte, nightByte, weight)) << shift;
    }
    return pixel;
}

} // namespace Render
