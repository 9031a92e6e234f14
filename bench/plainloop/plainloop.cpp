// The frozen plain loop: the same kernel calls and the same rounding as the
// pass, pixel by pixel, as the pass was first written.
#include "plainloop.h"

#include "kernel/graphics.h"
#include "pixels/raster.h"
#include "render/programpi.h"
#include "render/sliderscale.h"

#include <cmath>

namespace Bench {

namespace {

// Exponent exactly 1 returns the base narrowed to float without calling pow; otherwise pow runs in
// double and only the result is narrowed.
float powerOf(double base, float exponent)
{
    if (exponent == 1.0f)
        return static_cast<float>(base);
    return static_cast<float>(std::pow(base, double(exponent)));
}

} // namespace

void plainLoop(const Render::Settings &settings, bool lens, const std::int32_t *texture, std::int32_t *image)
{
    // Overwrites object 0 with a white unit sphere at z = 1, whatever it held before; Intersect(0,
    // ...) below reads this object.
    Graphics::SceneObject &sphere = Graphics::Objects[0];
    sphere.center.z = 1.0f;
    sphere.radius = 1.0f;
    sphere.color = Graphics::MakeColor(1.0f, 1.0f, 1.0f);
    sphere.scale = Graphics::MakeVector(1.0f, 1.0f, 1.0f);

    const Graphics::Color light = Graphics::ColorFromLong(settings.lightColor);
    // The exponent is the reciprocal of the gamma setting as Render::hundredths gives it.
    const float gammaExponent = static_cast<float>(1.0 / Render::hundredths(settings.gammaValue));
    const float power = static_cast<float>(Render::hundredths(settings.intensityValue));
    const Graphics::Vector lightDir = Graphics::Normalize(settings.lightpos);
    const float f = settings.lensfactor;
    // zoom is only computed and used for lens rays; orthographic rays leave it 0.
    const float zoom = lens ? Render::findzoom(f) : 0.0f;
    const float phong = static_cast<float>(Render::hundredths(settings.phongValue));

    // Float counters from 0 through 255 inclusive give 256 columns and 256 rows, x outermost.
    for (float x = 0.0f; x <= 255.0f; x = x + 1.0f) {
        for (float y = 0.0f; y <= 255.0f; y = y + 1.0f) {
            // Maps pixel 0 to -1 and 255 to 1; x = 128 gives 256/255 - 1, about 0.0039.
            const double a = (double(x) + double(x)) / 255.0 - 1.0;
            const double b = (double(y) + double(y)) / 255.0 - 1.0;
            Graphics::Ray ray;
            if (lens) {
                // Lens rays all start at (0, 0, -f) and fan out by a*zoom and b*zoom; orthographic
                // rays start on the plane z = -1 and run parallel along +z.
                ray.origin = Graphics::MakeVector(0.0f, 0.0f, -f);
                ray.direction = Graphics::MakeVector(static_cast<float>(a * double(zoom)),
                                                     static_cast<float>(b * double(zoom)), f);
            } else {
                ray.origin = Graphics::MakeVector(static_cast<float>(a), static_cast<float>(b), -1.0f);
                ray.direction = Graphics::MakeVector(0.0f, 0.0f, 1.0f);
            }
            std::int32_t &pixel = image[int(y) * Pixels::ImageSize + int(x)];
            const Graphics::HitPair hit = Graphics::Intersect(0, ray);
            // Written as a negated "or" so that NaN crossings also count as a miss and give pixel
            // 0.
            if (!(hit.t1 > 0.0f || hit.t2 > 0.0f)) {
                pixel = 0;
                continue;
            }
            const Graphics::Vector pHit = Graphics::PointOnRay(ray, Render::nearerCrossing(hit));
            const Graphics::Vector normal = Graphics::NormalAt(pHit, sphere);
            float s = Graphics::Dot(lightDir, normal);
            // A surface facing away from the light is black; otherwise the cosine is raised to the
            // phong exponent.
            s = s > 0.0f ? powerOf(double(s), phong) : 0.0f;
            // Longitude from the arcsine of x: pHit.x = 0 gives u = 127.5; v takes y directly, -1
            // to 0 and 1 to 255.
            const float u = static_cast<float>((2.0 * Graphics::ArcSin(double(pHit.x)) / Render::ProgramPi + 1.0) * 127.5);
            const float v = static_cast<float>((double(pHit.y) + 1.0) * 127.5);
            const int column = Pixels::pixelIndex(u);
            const int row = Pixels::pixelIndex(v);
            // A negative index from pixelIndex means no texel, and -1 stands in as the texel
            // colour.
            const std::int32_t texel = column < 0 || row < 0 ? -1 : texture[row * Pixels::ImageSize + column];
            const Graphics::Color t = Graphics::ColorFromLong(texel);
            Graphics::Color out;
            // Each channel is light times texel times shade times intensity, then raised to the
            // gamma exponent.
            out.r = powerOf(double(light.r) * double(t.r) * double(s) * double(power), gammaExponent);
            out.g = powerOf(double(light.g) * double(t.g) * double(s) * double(power), gammaExponent);
            out.b = powerOf(double(light.b) * double(t.b) * double(s) * double(power), gammaExponent);
            out.w = 0.0f;
            pixel = Graphics::ColorToLong(out);
        }
    }
}

} // namespace Bench
