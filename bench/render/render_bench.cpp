// One render pass on the headless host, against a plain loop that does the
// same arithmetic with direct kernel calls on raw arrays and no host
// interface in between. The two must produce the same image; the pass should
// cost no more than 1.1 times the loop, and at the start-up settings under
// 8 ms. The "allocations" counter is the number of heap allocations one pass
// makes (the goal is none).
#include "render/sliderscale.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<long> allocations{0};

} // namespace

// The global operators are replaced to count allocations. GCC then takes
// the free() in the replaced delete for a mismatch with the new it inlines
// elsewhere, which it is not: both sides are malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *pointer = std::malloc(size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void operator delete(void *pointer) noexcept
{
    std::free(pointer);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    std::free(pointer);
}

namespace {

using namespace Pixels;
using namespace Render;

enum class Setting { Startup, Costly };

Settings settingsFor(Setting setting)
{
    Settings settings;
    if (setting == Setting::Costly) {
        settings.phongValue = 2500;
        settings.gammaValue = 37;
        settings.lightColor = 0x003080FF;
        settings.lightpos = lightposFor(30, 40);
    }
    return settings;
}

void fillTexture(Raster &texture)
{
    for (int j = 0; j < ImageSize; ++j) {
        for (int i = 0; i < ImageSize; ++i)
            texture.setPixel(i, j, i | j << 8 | ((i * 7 + j * 13) & 0xFF) << 16);
    }
}

double hundredths(std::int16_t value)
{
    return double(static_cast<float>(value)) / 100.0;
}

float powerOf(double base, float exponent)
{
    if (exponent == 1.0f)
        return static_cast<float>(base);
    return static_cast<float>(std::pow(base, double(exponent)));
}

// The pass written out once more against raw arrays: the same kernel calls,
// the same rounding, no host.
void plainLoop(const Settings &settings, bool lens, const std::int32_t *texture, std::int32_t *image)
{
    Graphics::SceneObject &sphere = Graphics::Objects[0];
    sphere.center.z = 1.0f;
    sphere.radius = 1.0f;
    sphere.color = Graphics::MakeColor(1.0f, 1.0f, 1.0f);
    sphere.scale = Graphics::MakeVector(1.0f, 1.0f, 1.0f);

    const Graphics::Color light = Graphics::ColorFromLong(settings.lightColor);
    const float gammaExponent = static_cast<float>(1.0 / hundredths(settings.gammaValue));
    const float power = static_cast<float>(hundredths(settings.intensityValue));
    const Graphics::Vector lightDir = Graphics::Normalize(settings.lightpos);
    const float f = settings.lensfactor;
    const float zoom = lens ? findzoom(f) : 0.0f;
    const float phong = static_cast<float>(hundredths(settings.phongValue));

    for (float x = 0.0f; x <= 255.0f; x = x + 1.0f) {
        for (float y = 0.0f; y <= 255.0f; y = y + 1.0f) {
            const double a = (double(x) + double(x)) / 255.0 - 1.0;
            const double b = (double(y) + double(y)) / 255.0 - 1.0;
            Graphics::Ray ray;
            if (lens) {
                ray.origin = Graphics::MakeVector(0.0f, 0.0f, -f);
                ray.direction = Graphics::MakeVector(static_cast<float>(a * double(zoom)),
                                                     static_cast<float>(b * double(zoom)), f);
            } else {
                ray.origin = Graphics::MakeVector(static_cast<float>(a), static_cast<float>(b), -1.0f);
                ray.direction = Graphics::MakeVector(0.0f, 0.0f, 1.0f);
            }
            std::int32_t &pixel = image[int(y) * ImageSize + int(x)];
            const Graphics::HitPair hit = Graphics::Intersect(0, ray);
            if (!(hit.t1 > 0.0f || hit.t2 > 0.0f)) {
                pixel = 0;
                continue;
            }
            const Graphics::Vector pHit = Graphics::PointOnRay(ray, nearerCrossing(hit));
            const Graphics::Vector normal = Graphics::NormalAt(pHit, sphere);
            float s = Graphics::Dot(lightDir, normal);
            s = s > 0.0f ? powerOf(double(s), phong) : 0.0f;
            const float u = static_cast<float>((2.0 * Graphics::ArcSin(double(pHit.x)) / 3.1415 + 1.0) * 127.5);
            const float v = static_cast<float>((double(pHit.y) + 1.0) * 127.5);
            const int column = pixelIndex(u);
            const int row = pixelIndex(v);
            const std::int32_t texel = column < 0 || row < 0 ? -1 : texture[row * ImageSize + column];
            const Graphics::Color t = Graphics::ColorFromLong(texel);
            Graphics::Color out;
            out.r = powerOf(double(light.r) * double(t.r) * double(s) * double(power), gammaExponent);
            out.g = powerOf(double(light.g) * double(t.g) * double(s) * double(power), gammaExponent);
            out.b = powerOf(double(light.b) * double(t.b) * double(s) * double(power), gammaExponent);
            out.w = 0.0f;
            pixel = Graphics::ColorToLong(out);
        }
    }
}

void headlessPass(benchmark::State &state, Setting setting, bool lens)
{
    auto host = std::make_unique<HeadlessHost>();
    const Settings settings = settingsFor(setting);
    host->lens = lens;
    fillTexture(host->textureBox);

    long allocationsPerPass = 0;
    for (auto _ : state) {
        const long before = allocations.load(std::memory_order_relaxed);
        renderPass(settings, *host);
        allocationsPerPass = allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(host->imageBox.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(allocationsPerPass);
    state.counters["pixels/s"] = benchmark::Counter(65536.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void plainPass(benchmark::State &state, Setting setting, bool lens)
{
    Raster texture;
    fillTexture(texture);
    const Settings settings = settingsFor(setting);
    std::vector<std::int32_t> image(ImageSize * ImageSize);

    // The loop must draw what the pass draws, or the comparison means nothing
    auto host = std::make_unique<HeadlessHost>();
    host->lens = lens;
    host->textureBox = texture;
    renderPass(settings, *host);
    plainLoop(settings, lens, texture.data(), image.data());
    for (int k = 0; k < ImageSize * ImageSize; ++k) {
        if (image[std::size_t(k)] != host->imageBox.data()[k]) {
            state.SkipWithError("the plain loop draws a different image from the pass");
            return;
        }
    }

    for (auto _ : state) {
        plainLoop(settings, lens, texture.data(), image.data());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(65536.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(headlessPass, orthographic, Setting::Startup, false)->Name("HeadlessPass/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, lens, Setting::Startup, true)->Name("HeadlessPass/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, orthographic, Setting::Startup, false)->Name("PlainLoop/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, lens, Setting::Startup, true)->Name("PlainLoop/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, costlyOrthographic, Setting::Costly, false)->Name("HeadlessPass/costly/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, costlyLens, Setting::Costly, true)->Name("HeadlessPass/costly/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, costlyOrthographic, Setting::Costly, false)->Name("PlainLoop/costly/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, costlyLens, Setting::Costly, true)->Name("PlainLoop/costly/lens")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
