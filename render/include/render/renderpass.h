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

#include <cstdint>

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
// The image-plane coordinate (a or b) of pixel coordinate k, in double:
// (k + k) / 255 - 1.
inline double planeCoordinate(float k)
{
    return (double(k) + double(k)) / 255.0 - 1.0;
}

// The texture coordinates of a hit point, each worked out in double and
// rounded to float32: u across from its x, v down from its y.
inline float textureU(float x)
{
    return static_cast<float>((2.0 * Graphics::ArcSin(double(x)) / ProgramPi + 1.0) * 127.5);
}

inline float textureV(float y)
{
    return static_cast<float>((double(y) + 1.0) * 127.5);
}

// Casts the ray through pixel (x, y) at entry 0 of Graphics::Objects. Returns
// false when it misses; otherwise fills *hit.
bool traceRay(float x, float y, const Projection &projection, SurfaceHit *hit);

// The lens calibration: the zoom at which the edge ray from (0, 0, -f) along
// (zoom, 0, f) grazes entry 0, found by 51 halving steps from 0.5.
float findzoom(const float &focallength);

} // namespace Render
