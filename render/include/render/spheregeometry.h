// The rays of a pass against the one sphere a pass sets up (centre (0, 0, 1),
// radius 1, weights (1, 1, 1)), with the kernel's arithmetic written out for
// those values, so that each pixel costs a fraction of traceRay:
// - what stays the same along a column or a row is worked out once;
// - sqrt stands for Intersect's pow(D, 0.5);
// - the texture column comes from the hit point's x alone: once a column in
//   the orthographic view, where that x is the column's own, and from the
//   TextureColumns steps in the lens view;
// - the kernel's fault checks are left out, since no projection that the
//   window's controls can set raises a fault on this sphere.
// tests/render/tst_spheregeometry.cpp checks every pixel of every such
// projection against traceRay, bit for bit.
#pragma once

#include "pixels/raster.h"
#include "render/renderpass.h"
#include "render/sliders.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Render {

// A texel that marks a ray that misses the sphere.
constexpr std::int32_t MissedTexel = INT32_MIN;

// What the pass keeps of one pixel's ray: the normal where it meets the
// sphere, and the pixel of the texture box that Point reads there
// (row * 256 + column, or -1 outside the box), or MissedTexel for a miss.
struct PixelGeometry {
    float nx;
    float ny;
    float nz;
    std::int32_t texel;
};

// Intersect's q for a discriminant D >= 0: the square root in double,
// rounded to float32. Intersect raises D to the power 0.5; for every finite
// non-negative float32 D the two round to the same float32.
inline float sphereRoot(float discriminant)
{
    return static_cast<float>(std::sqrt(double(discriminant)));
}

// True while entry 0 of Graphics::Objects is the sphere a pass sets up.
bool sceneIsPassSphere();

// The lens factors of the focal-length slider, and the zoom findzoom gives
// for each, worked out against entry 0 while it is the pass's sphere the
// first time a projection asks for it, and kept.
class SliderLenses
{
public:
    SliderLenses();

    // True for the projections the window's controls can set: orthographic,
    // or one of the slider's lens factors with the zoom findzoom gives for
    // it, or with zoom 0 (a switch to the lens view in a pass started
    // orthographic).
    bool fromControls(const Projection &projection);

private:
    static constexpr std::size_t Count = std::size_t(Sliders::FocalLength.maximum - Sliders::FocalLength.minimum) + 1;

    // In increasing order, as the positions give them.
    std::array<float, Count> factors{};
    std::array<float, Count> zooms{};
    std::array<bool, Count> zoomKnown{};
};

// The rays of one projection against the pass's sphere.
class SphereView
{
public:
    explicit SphereView(const Projection &projection);

    const Projection &projection() const noexcept { return view; }

    // Casts the 256 rays of column x (0 ... 255), row 0 first.
    void traceColumn(int x, PixelGeometry *column) const;

private:
    void traceOrthographic(int x, PixelGeometry *column) const;
    void traceLens(int x, PixelGeometry *column) const;
    // One pixel of the lens view the kernel's way, for the rays the column
    // at once does not settle.
    PixelGeometry traceLensRow(int x, int y) const;

    Projection view;

    // Per row: the ray origin's y and its square (orthographic) or the ray
    // direction's y and its square (lens); and the texture row, which the
    // orthographic view knows from the row alone.
    std::array<float, Pixels::ImageSize> rowY{};
    std::array<double, Pixels::ImageSize> rowSquare{};
    std::array<std::int32_t, Pixels::ImageSize> textureRow{};

    // Lens only: Intersect's B and C, which no pixel changes, and the
    // squares of B and of the lens factor.
    float lensB = 0.0f;
    double lensBSquared = 0.0;
    float lensC = 0.0f;
    double lensFSquared = 0.0;
};

} // namespace Render
