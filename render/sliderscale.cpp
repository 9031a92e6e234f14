// Slider positions to the lens factor and the light direction.
#include "render/sliderscale.h"

#include <cmath>

namespace Render {

namespace {

// Degrees made a float32, then divided by 180 and multiplied by the
// program's pi in double.
double radians(float degrees)
{
    return (double(degrees) / 180.0) * ProgramPi;
}

} // namespace

// The position made a float32, divided in double.
double hundredths(std::int16_t position)
{
    return double(static_cast<float>(position)) / 100.0;
}

// Double throughout; rounded once to float32.
float lensFactorFor(std::int16_t v)
{
    // Split the position into a decade and a step of 0.5 within it
    const int r = v % 18;
    const int q = v / 18;

    // Scale the mantissa by the decade; one rounding at the end
    const double decade = std::pow(10.0, double(q - 3));
    const double mantissa = double(r + 2) / 20.0;
    return static_cast<float>(decade * mantissa);
}

// Angles in double; each sine, cosine and product rounded to float32.
Graphics::Vector lightposFor(std::int16_t latitude, std::int16_t longitude)
{
    // Convert to radians, the latitude negated as a whole number first so
    // that latitude 0 gives +0, not -0
    const double a = radians(static_cast<float>(-int(latitude)));
    const double b = radians(static_cast<float>(longitude));

    // Round each sine and cosine to float32
    const float cosA = static_cast<float>(std::cos(a));
    const float sinA = static_cast<float>(std::sin(a));
    const float cosB = static_cast<float>(std::cos(b));
    const float sinB = static_cast<float>(std::sin(b));

    // Turn the off-axis share sin B about z by A; z from the longitude alone
    Graphics::Vector direction = Graphics::MakeVector(0.0f, 0.0f, 0.0f);
    direction.z = -cosB;
    direction.x = static_cast<float>(double(sinB) * double(sinA));
    direction.y = static_cast<float>(double(sinB) * double(cosA));
    return direction;
}

// The positions taken as they are, the light direction and the lens factor
// worked out from theirs.
Settings settingsFor(const SliderPositions &positions)
{
    Settings settings;
    settings.lightColor = positions.lightColor;
    settings.gammaValue = positions.gamma;
    settings.intensityValue = positions.power;
    settings.phongValue = positions.phong;
    settings.lightpos = lightposFor(positions.latitude, positions.longitude);
    settings.lensfactor = lensFactorFor(positions.focalLength);
    return settings;
}

} // namespace Render
