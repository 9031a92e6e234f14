// The render pass: one ray per pixel of the 256 x 256 image, shaded with one
// distant light and a texture, column by column, yielding after each column.
//
// Every stored value is float32; arithmetic between stores is double. See
// docs/numeric-model.md for where each rounding happens.
#pragma once

#include "kernel/graphics.h"
#include "render/host.h"
#include "render/programpi.h"
#include "render/sliders.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Render {

class Context;

// The slider positions and window values a pass reads at its start. The
// window and glomeron-render each build one; the pass keeps its copy. By
// default, the window's at start-up: its sliders at their start positions,
// and the light direction and lens factor its load handler sets, which are
// those of the start positions.
struct Settings {
    std::int32_t lightColor = StartLightColor;
    std::int16_t gammaValue = Sliders::Gamma.start;
    std::int16_t intensityValue = Sliders::Power.start;
    std::int16_t phongValue = Sliders::Phong.start;
    Graphics::Vector lightpos = {0.0f, 0.0f, -1.0f, 0.0f};
    float lensfactor = 1.0f;
};

enum class PassResult { Finished, Stopped };

// How the rays of a pass are cast: along z from the image plane, or from the
// eye at (0, 0, -lensFactor) spread by zoom.
struct Projection {
    bool lens = false;
    float lensFactor = 1.0f;
    float zoom = 0.0f;
};

// The projection of a whole image: through the lens of `lensFactor`, its
// zoom found by findzoom, or orthographic.
Projection projectionFor(bool lens, float lensFactor);

// What a ray sees where it meets the sphere: the normal there and the
// texture coordinates (u across, v down) of the point.
struct SurfaceHit {
    Graphics::Vector normal;
    float u;
    float v;
};

// Runs one whole pass with these settings against the host. Entry 0 of
// Graphics::Objects is set up first. Disables the host's render button for
// the pass and enables it again at the end, also when the pass stops early or
// a fault escapes. Takes shortcuts that change no bit of the image where
// they are known to hold (docs/numeric-model.md), with the tables and the
// geometry the context keeps (context.h), and leaves there the geometry of
// the projections it draws for the passes after it. The pass uses the
// context only within a column: a host may let the context go during a
// yield if it then asks the pass to stop.
PassResult renderPass(const Settings &settings, Host &host, Context &context);

// The same pass with every pixel through the kernel (traceRay and the
// colour routines) and no shortcut: what renderPass does for a scene or a
// projection its shortcuts were not checked for, and what they are tested
// against.
PassResult renderPassThroughKernel(const Settings &settings, Host &host);

// The ray parameter a pass shades for a hit (t1 > 0 or t2 > 0): t2 when
// t1 < 0, t1 when t2 < 0, otherwise the smaller of the two, t1 on a tie.
float nearerCrossing(const Graphics::HitPair &hit);

// The formulas every way of tracing shares, written once so that the
// shortcuts cannot drift from the kernel's way.
//
// The image-plane coordinate (a or b) of plane coordinate k for a sphere
// `side` pixels across, in double: (k + k) / (side - 1) - 1.
inline double planeCoordinate(float k, int side)
{
    return (double(k) + double(k)) / double(side - 1) - 1.0;
}

// The pass's: (k + k) / 255 - 1.
inline double planeCoordinate(float k)
{
    return planeCoordinate(k, 256);
}

// ArcSin, except at x = +-1 exactly (a ray grazing the sphere), where it
// would divide by zero: there its limit +-pi/2, atan(+-1 / 0) in IEEE
// arithmetic.
inline double grazingArcSin(double x)
{
    if (x == 1.0 || x == -1.0)
        return std::copysign(std::numbers::pi / 2.0, x);
    return Graphics::ArcSin(x);
}

// The texture coordinate across for a hit point's arcsine, in a texture box
// of side 2 half + 1 (half = 127.5 in the window's box): worked out in
// double and rounded to float32.
inline float textureUOfArcSine(double arcSine, double half)
{
    return static_cast<float>((2.0 * arcSine / ProgramPi + 1.0) * half);
}

// The texture coordinates of a hit point in a texture box of side
// 2 half + 1, each worked out in double and rounded to float32: u across
// from its x (grazing rays taking ArcSin's limit), v down from its y.
inline float textureU(float x, double half)
{
    return textureUOfArcSine(grazingArcSin(double(x)), half);
}

inline float textureV(float y, double half)
{
    return static_cast<float>((double(y) + 1.0) * half);
}

// Half the window's texture box, less half a pixel: 127.5.
constexpr double HalfBox = 127.5;

// The window's: outside (-1, 1) u faults, as ArcSin does.
inline float textureU(float x)
{
    return textureUOfArcSine(Graphics::ArcSin(double(x)), HalfBox);
}

inline float textureV(float y)
{
    return textureV(y, HalfBox);
}

// Casts the ray through the image-plane point (a, b) at entry 0 of
// Graphics::Objects, for a texture box of side 2 half + 1; a ray grazing
// the sphere at x = +-1 takes ArcSin's limit. Returns false when it misses;
// otherwise fills *hit.
bool traceRayAt(double a, double b, const Projection &projection, double half, SurfaceHit *hit);

// The ray through pixel (x, y) of the window's 256 x 256 pass, with
// ArcSin's faults.
bool traceRay(float x, float y, const Projection &projection, SurfaceHit *hit);

// The lens calibration: the zoom at which the edge ray from (0, 0, -f) along
// (zoom, 0, f) grazes entry 0, found by 51 halving steps from 0.5.
float findzoom(const float &focallength);

} // namespace Render
