// The render pass and its lens calibration.
#include "render/renderpass.h"

#include <cmath>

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
    explicit DisabledButton(Host &host) : host(host) { host.setRenderEnabled(false); }
    ~DisabledButton() { host.setRenderEnabled(true); }
    DisabledButton(const DisabledButton &) = delete;
    DisabledButton &operator=(const DisabledButton &) = delete;

private:
    Host &host;
};

// A slider position made a float32, divided by 100 in double.
double hundredths(std::int16_t value)
{
    return double(static_cast<float>(value)) / 100.0;
}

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

PassResult renderPass(Host &host)
{
    // Make entry 0 the unit sphere about (0, 0, 1); x and y of the centre
    // keep the table's initial 0
    Graphics::SceneObject &sphere = Objects[0];
    sphere.center.z = 1.0f;
    sphere.radius = 1.0f;
    sphere.color = Graphics::MakeColor(1.0f, 1.0f, 1.0f);
    sphere.scale.x = 1.0f;
    sphere.scale.y = 1.0f;
    sphere.scale.z = 1.0f;

    // Read the settings once, in this order
    const Color light = Graphics::ColorFromLong(host.lightColor());
    const DisabledButton disabled(host);
    const float gammaExponent = static_cast<float>(1.0 / hundredths(host.gammaValue()));
    const float power = static_cast<float>(hundredths(host.intensityValue()));
    const Vector lightDir = Graphics::Normalize(host.lightpos());
    const float lensFactor = host.lensfactor();
    float zoom = 0.0f;
    if (host.lensSelected())
        zoom = findzoom(lensFactor);
    const float phong = static_cast<float>(hundredths(host.phongValue()));

    for (float x = 0.0f; x <= 255.0f; x = x + 1.0f) {
        for (float y = 0.0f; y <= 255.0f; y = y + 1.0f) {
            // Build the ray through (a, b); a and b stay in double
            const double a = (double(x) + double(x)) / 255.0 - 1.0;
            const double b = (double(y) + double(y)) / 255.0 - 1.0;
            Ray ray;
            if (host.lensSelected()) {
                ray.origin = Graphics::MakeVector(0.0f, 0.0f, -lensFactor);
                ray.direction = Graphics::MakeVector(static_cast<float>(a * double(zoom)),
                                                     static_cast<float>(b * double(zoom)),
                                                     lensFactor);
            } else {
                ray.origin = Graphics::MakeVector(static_cast<float>(a), static_cast<float>(b), -1.0f);
                ray.direction = Graphics::MakeVector(0.0f, 0.0f, 1.0f);
            }

            // A miss is black
            const HitPair hit = Graphics::Intersect(0, ray);
            if (!(hit.t1 > 0.0f || hit.t2 > 0.0f)) {
                host.imagePSet(x, y, 0);
                continue;
            }

            // Find the hit point and the normal there
            const float t = nearerCrossing(hit);
            const Vector pHit = Graphics::PointOnRay(ray, t);
            const Vector normal = Graphics::NormalAt(pHit, sphere);

            // Shade with the Phong exponent; a surface facing away gets 0
            float s = Graphics::Dot(lightDir, normal);
            if (s > 0.0f)
                s = powerOf(double(s), phong);
            else
                s = 0.0f;

            // Look the texel up: longitude across, height down
            const float u = static_cast<float>(
                (2.0 * Graphics::ArcSin(double(pHit.x)) / 3.1415 + 1.0) * 127.5);
            const float v = static_cast<float>((double(pHit.y) + 1.0) * 127.5);
            const Color texel = Graphics::ColorFromLong(host.texturePoint(u, v));

            // light * texel * s * power, from the left, raised to the gamma
            // exponent; a channel beyond float32 becomes +infinity
            Color out;
            out.r = powerOf(double(light.r) * double(texel.r) * double(s) * double(power), gammaExponent);
            out.g = powerOf(double(light.g) * double(texel.g) * double(s) * double(power), gammaExponent);
            out.b = powerOf(double(light.b) * double(texel.b) * double(s) * double(power), gammaExponent);
            out.w = 0.0f;
            host.imagePSet(x, y, Graphics::ColorToLong(out));
        }
        host.doEvents();
        if (host.stopRequested())
            return PassResult::Stopped;
    }
    return PassResult::Finished;
}

} // namespace Render
