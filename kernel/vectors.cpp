// Vectors and colours: construction, length, dot product, colour longs and
// the arcsine used for texture longitude.
#include "kernel/graphics.h"
#include "rounding.h"

#include <cmath>

namespace Graphics {

using Detail::checkedDivide;
using Detail::raise;
using Detail::storeFloat;

const char *Fault::what() const noexcept
{
    switch (faultKind) {
    case FaultKind::Overflow:
        return "overflow";
    case FaultKind::DivisionByZero:
        return "division by zero";
    case FaultKind::InvalidOperation:
        return "invalid floating-point operation";
    case FaultKind::Subscript:
        return "object index out of range";
    }
    return "kernel fault";
}

void Detail::raise(FaultKind kind)
{
    throw Fault(kind);
}

Vector MakeVector(float x, float y, float z) noexcept
{
    return Vector{x, y, z, 0.0f};
}

Color MakeColor(float r, float g, float b) noexcept
{
    return Color{r, g, b, 0.0f};
}

// Double throughout; the reciprocal and each component rounded to float32.
Vector Normalize(const Vector &v)
{
    // Sum the squares; each square is exact in double
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    const double s = (x * x + y * y) + z * z;

    // Length as the real power 0.5, kept in double
    const double length = std::pow(s, 0.5);

    // Multiply by the rounded reciprocal rather than divide by the length
    const float k = storeFloat(checkedDivide(1.0, length));
    const float nx = storeFloat(x * double(k));
    const float ny = storeFloat(y * double(k));
    const float nz = storeFloat(z * double(k));
    return Vector{nx, ny, nz, 0.0f};
}

// Double throughout; rounded once to float32.
float Dot(const Vector &a, const Vector &b)
{
    const double sum = (double(a.x) * double(b.x) + double(a.y) * double(b.y))
        + double(a.z) * double(b.z);
    return storeFloat(sum);
}

// Each channel is the float32 nearest to byte / 255.
Color ColorFromLong(std::int32_t c) noexcept
{
    const std::uint32_t bits = static_cast<std::uint32_t>(c);
    const float red = static_cast<float>(bits & 0xFFu);
    const float green = static_cast<float>(double(bits & 0xFF00u) / 256.0);
    const float blue = static_cast<float>(double(bits & 0xFF0000u) / 65536.0);
    return Color{static_cast<float>(double(red) / 255.0),
                 static_cast<float>(double(green) / 255.0),
                 static_cast<float>(double(blue) / 255.0), 0.0f};
}

namespace {

// One channel to a byte: channel * 255 (exact in double) rounded to nearest,
// ties to even, under the default rounding mode.
std::int32_t channelToByte(float channel) noexcept
{
    if (std::isnan(channel) || channel <= 0.0f)
        return 0;
    if (channel >= 1.0f)
        return 255;
    const double scaled = double(channel) * 255.0;
    return static_cast<std::int32_t>(std::nearbyint(scaled));
}

} // namespace

std::int32_t ColorToLong(const Color &c) noexcept
{
    const std::int32_t red = channelToByte(c.r);
    const std::int32_t green = channelToByte(c.g);
    const std::int32_t blue = channelToByte(c.b);
    return red + 256 * green + 65536 * blue;
}

// Double throughout: atan(x / sqrt(-x*x + 1)).
double ArcSin(double x)
{
    const double u = (-x) * x + 1.0;
    if (std::isnan(u) || u < 0.0)
        raise(FaultKind::InvalidOperation);
    const double s = std::sqrt(u);
    const double q = checkedDivide(x, s);
    return std::atan(q);
}

} // namespace Graphics
