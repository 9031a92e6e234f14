// The render pass and its lens calibration. A pass takes the shortcuts of
// spheregeometry.h, geometrycache.h and fastshading.h, with what its
// context keeps, column by column where they are known to hold, and the
// kernel's way everywhere else.
#include "render/renderpass.h"

#include "render/context.h"
#include "render/passparameters.h"
#include "render/sliderscale.h"

#include <cmath>
#include <optional>

namespace Render {

using Graphics::Color;
using Graphics::HitPair;
using Graphics::Objects;
using Graphics::Ray;
using Graphics::Vector;

namespace {

// Keeps the render button disabled while it lives, whichever way the pass ends.
class DisabledButton
{
public:
    explicit DisabledButton(Host &passHost) : host(passHost) { host.setRenderEnabled(false); }
    ~DisabledButton() { host.setRenderEnabled(true); }
    DisabledButton(const DisabledButton &) = delete;
    DisabledButton &operator=(const DisabledButton &) = delete;

private:
    Host &host;
};

// base^exponent in double, rounded to float32. An exponent of exactly 1 is
// the identity, so the pow call is skipped there without changing a bit.
float powerOf(double base, float exponent)
{
    if (exponent == 1.0f)
        return static_cast<float>(base);
    return static_cast<float>(std::pow(base, double(exponent)));
}

} // namespace

float nearerCrossing(const HitPair &hit)
{
    if (hit.t1 < 0.0f)
        return hit.t2;
    if (hit.t2 < 0.0f)
        return hit.t1;
    return hit.t2 < hit.t1 ? hit.t2 : hit.t1;
}

float findzoom(const float &focallength)
{
    // Start with the edge ray at zoom 0.5 and a step of 0.5
    Ray ray = {{0.0f, 0.0f, -focallength, 0.0f}, {0.5f, 0.0f, focallength, 0.0f}};
    float step = 0.5f;

    // Bisect between edge rays that hit and edge rays that miss
    for (std::int32_t i = 0; i <= 50; ++i) {
        const HitPair hit = Graphics::Intersect(0, ray);
        if (hit.t1 > 0.0f || hit.t2 > 0.0f)
            ray.direction.x = static_cast<float>(double(ray.direction.x) + double(step));
        else
            ray.direction.x = static_cast<float>(double(ray.direction.x) - double(step));
        step = static_cast<float>(double(step) / 2.0);
    }
    return ray.direction.x;
}

std::int32_t shadeThroughKernel(const PassParameters &pass, const Vector &normal, std::int32_t texelColor)
{
    // Shade with the Phong exponent; a surface facing away gets 0
    float s = Graphics::Dot(pass.lightDir, normal);
    if (s > 0.0f)
        s = powerOf(double(s), pass.phong);
    else
        s = 0.0f;

    // light * texel * s * power, from the left, raised to the gamma
    // exponent; a channel beyond float32 becomes +infinity
    const Color texel = Graphics::ColorFromLong(texelColor);
    const double power = pass.power;
    Color out;
    out.r = powerOf(double(pass.light.r) * double(texel.r) * double(s) * power, pass.gammaExponent);
    out.g = powerOf(double(pass.light.g) * double(texel.g) * double(s) * power, pass.gammaExponent);
    out.b = powerOf(double(pass.light.b) * double(texel.b) * double(s) * power, pass.gammaExponent);
    out.w = 0.0f;
    return Graphics::ColorToLong(out);
}

void setUpPassSphere()
{
    // Make entry 0 the unit sphere about (0, 0, 1); x and y of the centre
    // keep the table's initial 0. Nothing is written when it already is, so
    // that passes on several threads, once it is set up before they start,
    // only read the table.
    Graphics::SceneObject &sphere = Objects[0];
    const Graphics::Color white = Graphics::MakeColor(1.0f, 1.0f, 1.0f);
    if (sphere.center.z == 1.0f && sphere.radius == 1.0f && sphere.color.r == white.r && sphere.color.g == white.g
        && sphere.color.b == white.b && sphere.color.w == white.w && sphere.scale.x == 1.0f && sphere.scale.y == 1.0f
        && sphere.scale.z == 1.0f)
        return;
    sphere.center.z = 1.0f;
    sphere.radius = 1.0f;
    sphere.color = white;
    sphere.scale.x = 1.0f;
    sphere.scale.y = 1.0f;
    sphere.scale.z = 1.0f;
}

PassParameters passParameters(const Settings &settings)
{
    PassParameters pass;
    pass.light = Graphics::ColorFromLong(settings.lightColor);
    pass.gammaValue = settings.gammaValue;
    pass.gammaExponent = static_cast<float>(1.0 / hundredths(settings.gammaValue));
    pass.power = static_cast<float>(hundredths(settings.intensityValue));
    pass.lightDir = Graphics::Normalize(settings.lightpos);
    pass.phong = static_cast<float>(hundredths(settings.phongValue));
    return pass;
}

Projection projectionFor(bool lens, float lensFactor)
{
    Projection projection;
    projection.lens = lens;
    projection.lensFactor = lensFactor;
    if (lens)
        projection.zoom = findzoom(lensFactor);
    return projection;
}

namespace {

// Casts the ray through the image-plane point (a, b) at entry 0; on a hit
// fills the hit point and the normal there.
bool meetSphere(double a, double b, const Projection &projection, Vector *pHit, Vector *normal)
{
    // Build the ray through (a, b); a and b stay in double
    Ray ray;
    if (projection.lens) {
        ray.origin = Graphics::MakeVector(0.0f, 0.0f, -projection.lensFactor);
        ray.direction = Graphics::MakeVector(static_cast<float>(a * double(projection.zoom)),
                                             static_cast<float>(b * double(projection.zoom)),
                                             projection.lensFactor);
    } else {
        ray.origin = Graphics::MakeVector(static_cast<float>(a), static_cast<float>(b), -1.0f);
        ray.direction = Graphics::MakeVector(0.0f, 0.0f, 1.0f);
    }

    // Meet the sphere ahead of the eye, or miss
    const HitPair crossings = Graphics::Intersect(0, ray);
    if (!(crossings.t1 > 0.0f || crossings.t2 > 0.0f))
        return false;

    // Find the hit point and the normal there
    const float t = nearerCrossing(crossings);
    *pHit = Graphics::PointOnRay(ray, t);
    *normal = Graphics::NormalAt(*pHit, Objects[0]);
    return true;
}

} // namespace

bool traceRay(float x, float y, const Projection &projection, SurfaceHit *hit)
{
    Vector pHit;
    if (!meetSphere(planeCoordinate(x), planeCoordinate(y), projection, &pHit, &hit->normal))
        return false;

    // Texture coordinates: longitude across, height down
    hit->u = textureU(pHit.x);
    hit->v = textureV(pHit.y);
    return true;
}

bool traceRayAt(double a, double b, const Projection &projection, double half, SurfaceHit *hit)
{
    Vector pHit;
    if (!meetSphere(a, b, projection, &pHit, &hit->normal))
        return false;
    hit->u = textureU(pHit.x, half);
    hit->v = textureV(pHit.y, half);
    return true;
}

namespace {

// One column the kernel's way: every ray through traceRay, every colour
// through the kernel's routines.
void kernelColumn(const PassParameters &pass, const Projection &projection, float x, const Pixels::Raster &texture,
                  Pixels::Raster &image)
{
    for (float y = 0.0f; y <= 255.0f; y = y + 1.0f) {
        // A miss is black
        SurfaceHit hit;
        if (!traceRay(x, y, projection, &hit)) {
            image.pset(x, y, 0);
            continue;
        }

        image.pset(x, y, shadeThroughKernel(pass, hit.normal, texture.point(hit.u, hit.v)));
    }
}

// A pass with the shortcuts of the context, or through the kernel alone
// without one.
PassResult runPass(const Settings &settings, Host &host, Context *context)
{
    setUpPassSphere();

    // Take the settings, then the controls the window reads at the start
    const DisabledButton disabled(host);
    const PassParameters pass = passParameters(settings);
    Projection projection;
    projection.lensFactor = settings.lensfactor;
    if (host.lensSelected())
        projection.zoom = findzoom(projection.lensFactor);

    // The shading's tables, once for the pass
    std::optional<FastShading> shading;
    if (context)
        shading.emplace(pass, context->gammaSteps());

    int column = 0;
    for (float x = 0.0f; x <= 255.0f; x = x + 1.0f, ++column) {
        // The mode and the boxes' pixels may change only between columns
        projection.lens = host.lensSelected();
        const Pixels::Raster &texture = host.texture();
        Pixels::Raster &image = host.image();

        // The shortcuts hold for the pass's own sphere and the projections
        // the controls can set; anything else goes through the kernel
        if (shading && sceneIsPassSphere() && context->lenses().fromControls(projection))
            shading->shadeColumn(context->geometry().column(projection, column), texture, image, column);
        else
            kernelColumn(pass, projection, x, texture, image);

        host.doEvents(column);
        if (host.stopRequested())
            return PassResult::Stopped;
    }
    return PassResult::Finished;
}

} // namespace

PassResult renderPass(const Settings &settings, Host &host, Context &context)
{
    return runPass(settings, host, &context);
}

PassResult renderPassThroughKernel(const Settings &settings, Host &host)
{
    return runPass(settings, host, nullptr);
}

} // namespace Render
