// One render pass on the headless host, against PlainLoop: the pass as it
// was first written, a plain loop through the kernel (bench/plainloop),
// timed in the same run so that the ratios hold on a busy machine too. The
// two must draw the same image.
//
// HeadlessPass/<projection> traces every ray afresh (the context's geometry
// is forgotten before each pass), as the first pass with a projection does;
// HeadlessPass/warm/<projection> is a second pass with the same projection.
// Goals against PlainLoop: at most 0.15 at the start-up settings, 0.3 at
// the costly ones, 0.08 warm. GammaSteps/build is what a new gamma value
// costs once. The "allocations" counter is the number of heap allocations
// one pass makes (the goal is none).
#include "plainloop/plainloop.h"
#include "render/context.h"
#include "render/gammasteps.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "render/sliderscale.h"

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

enum class Cache { Cold, Warm };

void headlessPass(benchmark::State &state, Setting setting, bool lens, Cache cache)
{
    auto host = std::make_unique<HeadlessHost>();
    const Settings settings = settingsFor(setting);
    host->lens = lens;
    fillTexture(host->textureBox);

    // One pass first, so the tables of the settings are made and a warm
    // pass finds its projection's geometry
    const auto context = std::make_unique<Context>();
    renderPass(settings, *host, *context);
    long allocationsPerPass = 0;
    for (auto _ : state) {
        if (cache == Cache::Cold)
            context->geometry().forget();
        const long before = allocations.load(std::memory_order_relaxed);
        renderPass(settings, *host, *context);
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
    const auto context = std::make_unique<Context>();
    renderPass(settings, *host, *context);
    Bench::plainLoop(settings, lens, texture.data(), image.data());
    for (int k = 0; k < ImageSize * ImageSize; ++k) {
        if (image[std::size_t(k)] != host->imageBox.data()[k]) {
            state.SkipWithError("the plain loop draws a different image from the pass");
            return;
        }
    }

    for (auto _ : state) {
        Bench::plainLoop(settings, lens, texture.data(), image.data());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(65536.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// A new gamma value: the steps of the costly settings' gamma 0.37.
void gammaStepsBuild(benchmark::State &state)
{
    const float exponent = static_cast<float>(1.0 / hundredths(37));
    for (auto _ : state) {
        const GammaSteps steps(exponent);
        benchmark::DoNotOptimize(steps.usable());
    }
}

} // namespace

BENCHMARK_CAPTURE(headlessPass, orthographic, Setting::Startup, false, Cache::Cold)->Name("HeadlessPass/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, lens, Setting::Startup, true, Cache::Cold)->Name("HeadlessPass/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, warmOrthographic, Setting::Startup, false, Cache::Warm)->Name("HeadlessPass/warm/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, warmLens, Setting::Startup, true, Cache::Warm)->Name("HeadlessPass/warm/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, orthographic, Setting::Startup, false)->Name("PlainLoop/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, lens, Setting::Startup, true)->Name("PlainLoop/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, costlyOrthographic, Setting::Costly, false, Cache::Cold)->Name("HeadlessPass/costly/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, costlyLens, Setting::Costly, true, Cache::Cold)->Name("HeadlessPass/costly/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, costlyWarmOrthographic, Setting::Costly, false, Cache::Warm)->Name("HeadlessPass/costly/warm/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headlessPass, costlyWarmLens, Setting::Costly, true, Cache::Warm)->Name("HeadlessPass/costly/warm/lens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, costlyOrthographic, Setting::Costly, false)->Name("PlainLoop/costly/orthographic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainPass, costlyLens, Setting::Costly, true)->Name("PlainLoop/costly/lens")->Unit(benchmark::kMillisecond);
BENCHMARK(gammaStepsBuild)->Name("GammaSteps/build")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
