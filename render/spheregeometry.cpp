// The kernel's intersection, hit point, normal and texture lookup, written
// out for the pass's sphere. Each step names the kernel's expression it
// stands for; where a term is left out, the comment says why that changes
// no bit.
#include "render/spheregeometry.h"

#include "kernel/graphics.h"
#include "render/sliderscale.h"
#include "render/texturecolumns.h"

#include <algorithm>
#include <bit>

namespace Render {

namespace {

using Pixels::ImageSize;

std::uint32_t bitsOf(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// a or b of pixel coordinate k, from the float32 counter the pass steps.
double planeCoordinate(int k)
{
    return Render::planeCoordinate(static_cast<float>(k));
}

// The texture row of a hit point's y: the pixel nearest v.
std::int32_t textureRowOf(float y)
{
    return Pixels::pixelIndex(textureV(y));
}

std::int32_t texelOf(std::int32_t column, std::int32_t row)
{
    return column < 0 || row < 0 ? -1 : row * ImageSize + column;
}

constexpr PixelGeometry Missed = {0.0f, 0.0f, 0.0f, MissedTexel};

} // namespace

bool sceneIsPassSphere()
{
    const Graphics::SceneObject &sphere = Graphics::Objects[0];
    return bitsOf(sphere.center.x) == bitsOf(0.0f) && bitsOf(sphere.center.y) == bitsOf(0.0f)
        && bitsOf(sphere.center.z) == bitsOf(1.0f) && bitsOf(sphere.scale.x) == bitsOf(1.0f)
        && bitsOf(sphere.scale.y) == bitsOf(1.0f) && bitsOf(sphere.scale.z) == bitsOf(1.0f)
        && bitsOf(sphere.radius) == bitsOf(1.0f);
}

SliderLenses::SliderLenses()
{
    for (std::size_t slot = 0; slot < Count; ++slot)
        factors[slot] = lensFactorFor(static_cast<std::int16_t>(Sliders::FocalLength.minimum + int(slot)));
}

bool SliderLenses::fromControls(const Projection &projection)
{
    if (!projection.lens)
        return true;

    // One of the slider's lens factors, bit for bit
    const auto found = std::lower_bound(factors.begin(), factors.end(), projection.lensFactor);
    if (found == factors.end() || bitsOf(*found) != bitsOf(projection.lensFactor))
        return false;

    // With its own zoom, or none; findzoom intersects entry 0, so a zoom is
    // worked out for keeps only against the pass's sphere
    if (bitsOf(projection.zoom) == bitsOf(0.0f))
        return true;
    const std::size_t slot = std::size_t(found - factors.begin());
    if (!zoomKnown[slot]) {
        if (!sceneIsPassSphere())
            return false;
        zooms[slot] = findzoom(factors[slot]);
        zoomKnown[slot] = true;
    }
    return bitsOf(projection.zoom) == bitsOf(zooms[slot]);
}

SphereView::SphereView(const Projection &projection)
    : view(projection)
{
    // Per row: the ray's y, its square (exact in double) and, seen
    // orthographically, the texture row, since the hit point's y is the
    // ray origin's
    for (int y = 0; y < ImageSize; ++y) {
        const double b = planeCoordinate(y);
        const float rayY = view.lens ? static_cast<float>(b * double(view.zoom)) : static_cast<float>(b);
        rowY[std::size_t(y)] = rayY;
        rowSquare[std::size_t(y)] = double(rayY) * double(rayY);
        textureRow[std::size_t(y)] = view.lens ? -1 : textureRowOf(rayY);
    }
    if (!view.lens)
        return;

    // The eye at (0, 0, -f), the centre at (0, 0, 1): the origin's and the
    // centre's x and y are 0, so of the sums in Intersect only the z terms
    // are left (a sum of zeros and one non-zero term is that term)
    const double f = view.lensFactor;
    lensFSquared = f * f;

    // B = 2 S - 2 T, with S = oz dz = -f * f and T = cz dz = f
    lensB = static_cast<float>(2.0 * (-f * f) - 2.0 * f);
    lensBSquared = double(lensB) * double(lensB);

    // C = P - 2 Q + cz^2 - r^2, with P = oz^2 = f * f and Q = cz oz = -f;
    // the centre's x^2 and y^2 add 0 to a positive sum, which leaves it
    double cSum = lensFSquared - 2.0 * (-f);
    cSum = cSum + 1.0;
    cSum = cSum - 1.0;
    lensC = static_cast<float>(cSum);
}

void SphereView::traceColumn(int x, PixelGeometry *column) const
{
    if (view.lens)
        traceLens(x, column);
    else
        traceOrthographic(x, column);
}

void SphereView::traceOrthographic(int x, PixelGeometry *column) const
{
    // The ray of column x starts at (a, b, -1) and runs along (0, 0, 1)
    const float rayX = static_cast<float>(planeCoordinate(x));
    const double rayXSquared = double(rayX) * double(rayX);

    // First the crossings of all 256 rays, without a branch, so that
    // successive rows overlap (see traceLens). A = 1, B = -4;
    // C = ((((a^2 + b^2) + 1) - 2 * -1) + 1) - 1, the centre's x^2 and y^2
    // adding 0 to a positive sum; D = B^2 - 4 A C; t2 = (-B - q) / 2A.
    // P = (a, b, t - 1), since 0 * t adds nothing to a and b, which are
    // never 0; N = P - (0, 0, 1). t2 always lies ahead, so it is the
    // kernel's choice: C is at least 3, so D is at most 4, q at most 2 and
    // t2 = (4 - q) / 2 at least 1, no rounding taking any below that
    std::array<float, ImageSize> discriminants;
    std::array<float, ImageSize> normalZ;
    for (std::size_t y = 0; y < std::size_t(ImageSize); ++y) {
        double cSum = (rayXSquared + rowSquare[y]) + 1.0;
        cSum = cSum - 2.0 * (-1.0);
        cSum = cSum + 1.0;
        cSum = cSum - 1.0;
        const float c = static_cast<float>(cSum);
        const float discriminant = static_cast<float>(16.0 - 4.0 * double(c));
        const float t = static_cast<float>((4.0 - double(sphereRoot(discriminant))) / 2.0);
        const float pz = static_cast<float>(double(t) - 1.0);
        discriminants[y] = discriminant;
        normalZ[y] = static_cast<float>(double(pz) - 1.0);
    }

    std::int32_t textureColumn = -2;
    for (std::size_t y = 0; y < std::size_t(ImageSize); ++y) {
        if (discriminants[y] < 0.0f) {
            column[y] = Missed;
            continue;
        }

        // The hit point's x is the column's own, so its texture column is
        // found once, at the column's first hit
        if (textureColumn == -2)
            textureColumn = textureColumnByArcSin(rayX);
        column[y] = {rayX, rowY[y], normalZ[y], texelOf(textureColumn, textureRow[y])};
    }
}

void SphereView::traceLens(int x, PixelGeometry *column) const
{
    // The ray of column x runs from (0, 0, -f) along (a zoom, b zoom, f)
    const double f = view.lensFactor;
    const double eyeZ = double(-view.lensFactor);
    const float rayX = static_cast<float>(planeCoordinate(x) * double(view.zoom));
    const double rayXSquared = double(rayX) * double(rayX);

    // First the crossings of all 256 rays, without a branch, so that the
    // square roots and divisions of successive rows overlap, two at a time
    // where the compiler packs them. A = (dx^2 + dy^2) + f^2;
    // D = B^2 - 4 A C; and t2 = (-B - q) / 2A, the nearer crossing whenever
    // it lies ahead, since t1 = (q - B) / 2A is never smaller. A miss
    // (D < 0) computes with a NaN that nothing reads. P = d t + o, with the
    // origin's x and y +0 (which turns a -0 product into +0); N = P -
    // (0, 0, 1), whose x and y subtract 0; v = (P.y + 1) * 127.5, rounded to
    // a whole number as pixelIndex rounds it
    std::array<float, ImageSize> discriminants;
    std::array<float, ImageSize> crossings;
    std::array<float, ImageSize> pointX;
    std::array<float, ImageSize> pointY;
    std::array<float, ImageSize> normalZ;
    std::array<float, ImageSize> nearestRow;
    for (std::size_t y = 0; y < std::size_t(ImageSize); ++y) {
        const float a = static_cast<float>((rayXSquared + rowSquare[y]) + lensFSquared);
        const float discriminant = static_cast<float>(lensBSquared - 4.0 * double(a) * double(lensC));
        const float q = sphereRoot(discriminant);
        const float t = static_cast<float>((-double(lensB) - double(q)) / (2.0 * double(a)));
        const float py = static_cast<float>(double(rowY[y]) * double(t) + 0.0);
        const float pz = static_cast<float>(f * double(t) + eyeZ);
        const float v = textureV(py);
        discriminants[y] = discriminant;
        crossings[y] = t;
        pointX[y] = static_cast<float>(double(rayX) * double(t) + 0.0);
        pointY[y] = py;
        normalZ[y] = static_cast<float>(double(pz) - 1.0);
        nearestRow[y] = (v + 0x1.8p23f) - 0x1.8p23f;
    }

    const TextureColumns &columns = textureColumns();
    for (std::size_t y = 0; y < std::size_t(ImageSize); ++y) {
        if (discriminants[y] < 0.0f) {
            column[y] = Missed;
            continue;
        }

        // Where t2 does not lie ahead, or v beyond the texture box, the
        // kernel's way decides
        const float v = nearestRow[y];
        if (!(crossings[y] > 0.0f) || !(v >= 0.0f && v <= 255.0f)) {
            column[y] = traceLensRow(x, int(y));
            continue;
        }
        const float px = pointX[y];
        column[y] = {px, pointY[y], normalZ[y], static_cast<std::int32_t>(v) * ImageSize + columns.column(px)};
    }
}

PixelGeometry SphereView::traceLensRow(int x, int y) const
{
    SurfaceHit hit;
    if (!traceRay(float(x), float(y), view, &hit))
        return Missed;
    const std::int32_t textureColumn = Pixels::pixelIndex(hit.u);
    const std::int32_t row = Pixels::pixelIndex(hit.v);
    return {hit.normal.x, hit.normal.y, hit.normal.z, texelOf(textureColumn, row)};
}

} // namespace Render
