// Per-call cost of the kernel routines the render pass leans on.
#include "kernel/graphics.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace Graphics;

namespace {

// Resets object 0 to a sphere of radius 1 centred at z = 1 with unit scale, so each Intersect(0,
// ...) below meets the same sphere; every other field keeps SceneObject's defaults.
void setUnitSphere()
{
    Objects[0] = SceneObject{};
    Objects[0].center.z = 1.0f;
    Objects[0].scale = MakeVector(1, 1, 1);
    Objects[0].radius = 1.0f;
}

// A spread of orthographic rays across the image, hits and misses.
std::array<Ray, 256> sampleRays()
{
    std::array<Ray, 256> rays;
    for (int i = 0; i < 256; ++i) {
        // a = 2i/255 - 1 runs from -1 at i = 0 to 1 at i = 255, while b takes (37i mod 256): since
        // 37 is odd, all 256 rows appear once, but scattered (i = 1 gives row 37), so hits and
        // misses interleave.
        const float a = static_cast<float>((double(i) + double(i)) / 255.0 - 1.0);
        const float b = static_cast<float>(double((i * 37) % 256) * 2.0 / 255.0 - 1.0);
        rays[i] = Ray{MakeVector(a, b, -1.0f), MakeVector(0, 0, 1)};
    }
    return rays;
}

void BM_Intersect(benchmark::State &state)
{
    setUnitSphere();
    const std::array<Ray, 256> rays = sampleRays();
    std::size_t i = 0;
    for (auto _ : state) {
        // `i++ & 255` wraps the index over the 256 rays, and DoNotOptimize keeps the call's result
        // from being dropped.
        benchmark::DoNotOptimize(Intersect(0, rays[i++ & 255]));
    }
    // One call per iteration, so items a second is calls a second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Intersect);

void BM_Normalize(benchmark::State &state)
{
    const std::array<Ray, 256> rays = sampleRays();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Normalize(rays[i++ & 255].origin));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Normalize);

void BM_Dot(benchmark::State &state)
{
    const std::array<Ray, 256> rays = sampleRays();
    const Vector light = MakeVector(0.0f, 0.0f, -1.0f);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Dot(light, rays[i++ & 255].origin));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dot);

} // namespace

BENCHMARK_MAIN();
