// The pass's texture lookup read backwards, and the map pixels around a place.
#include "render/globemap.h"

#include "render/programpi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Render {

namespace {

constexpr double HalfTexture = 127.5;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The sum of three products, from the left.
double dot(const double (&a)[3], const double (&b)[3])
{
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

SpherePoint texelNormal(int column, int row)
{
    return texelNormal(column, row, HalfTexture);
}

SpherePoint texelNormal(int column, int row, double half)
{
    // Undo u = (2 asin(x) / ProgramPi + 1) * half and v = (y + 1) * half,
    // with the program's own pi as the lookup has it (the view's turn is
    // geography, and takes the true one)
    SpherePoint normal;
    normal.x = std::sin((double(column) / half - 1.0) * ProgramPi / 2.0);
    normal.y = double(row) / half - 1.0;

    // Take the front of the sphere; beyond the disc, its nearest rim point
    const double across = normal.x * normal.x + normal.y * normal.y;
    if (across >= 1.0) {
        const double scale = 1.0 / std::sqrt(across);
        normal.x *= scale;
        normal.y *= scale;
        normal.z = 0.0;
    } else {
        normal.z = -std::sqrt(1.0 - across);
    }
    return normal;
}

GlobeRotation::GlobeRotation(const GlobeView &view)
{
    // The viewer looks at (latitude, longitude); east is right there, and
    // north up along the central meridian. The hundredths become degrees in
    // one division, exact for whole degrees, rounded once otherwise
    const double lambda = radians(double(view.longitudeHundredths) / 100.0);
    const double phi = radians(double(view.latitudeHundredths) / 100.0);
    const double cosLambda = std::cos(lambda);
    const double sinLambda = std::sin(lambda);
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);

    right[0] = -sinLambda;
    right[1] = cosLambda;
    right[2] = 0.0;

    up[0] = -sinPhi * cosLambda;
    up[1] = -sinPhi * sinLambda;
    up[2] = cosPhi;

    back[0] = cosPhi * cosLambda;
    back[1] = cosPhi * sinLambda;
    back[2] = sinPhi;
}

GlobePoint GlobeRotation::place(const SpherePoint &normal) const
{
    // The pass's y grows downwards and its z away from the viewer
    double world[3];
    for (int axis = 0; axis < 3; ++axis)
        world[axis] = normal.x * right[axis] - normal.y * up[axis] - normal.z * back[axis];

    GlobePoint point;
    point.latitude = degrees(std::asin(std::clamp(world[2], -1.0, 1.0)));
    point.longitude = degrees(std::atan2(world[1], world[0]));
    return point;
}

SpherePoint GlobeRotation::normal(const GlobePoint &place) const
{
    // The place on the globe's own axes
    const double phi = radians(place.latitude);
    const double lambda = radians(place.longitude);
    const double world[3] = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};

    // Along the viewer's right, down and away
    SpherePoint normal;
    normal.x = dot(world, right);
    normal.y = -dot(world, up);
    normal.z = -dot(world, back);
    return normal;
}

MapSample mapSample(const GlobePoint &place, int width, int height)
{
    MapSample sample;

    // Across: pixel k is centred on longitude -180 + 360 (k + 0.5) / width,
    // and the map closes on itself at +-180
    const double x = (place.longitude + 180.0) / 360.0 * double(width) - 0.5;
    const double left = std::floor(x);
    sample.across = x - left;
    const int column = static_cast<int>(left);
    sample.left = ((column % width) + width) % width;
    sample.right = (sample.left + 1) % width;

    // Down: row k is centred on latitude 90 - 180 (k + 0.5) / height; past the
    // first and last centres the edge row holds
    const double y = (90.0 - place.latitude) / 180.0 * double(height) - 0.5;
    if (!(y > 0.0)) {
        sample.top = 0;
        sample.bottom = 0;
    } else if (y >= double(height - 1)) {
        sample.top = height - 1;
        sample.bottom = height - 1;
    } else {
        const double top = std::floor(y);
        sample.top = static_cast<int>(top);
        sample.bottom = sample.top + 1;
        sample.down = y - top;
    }
    return sample;
}

MapSize smallestUsefulMap(int side)
{
    // The arcs one texel spans at the centre of the box: across, the lookup's
    // angle (ProgramPi / 2) / half a box per column, along the equator when
    // the view looks at latitude 0, where a degree of longitude is longest;
    // down, 1 / half a box of latitude per row, in every view
    const double half = double(side - 1) / 2.0;
    const double acrossRadians = ProgramPi / 2.0 / half;
    const double downRadians = 1.0 / half;

    // Two map pixels in each: the map's 2 pi of longitude and pi of latitude
    // in pixels of half those arcs
    MapSize size;
    size.width = static_cast<int>(std::ceil(2.0 * (2.0 * std::numbers::pi) / acrossRadians));
    size.height = static_cast<int>(std::ceil(2.0 * std::numbers::pi / downRadians));
    return size;
}

} // namespace Render
