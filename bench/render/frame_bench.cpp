// The frame pass of glomeron-render at other sizes, K and threads, timed in
// one run so that the ratios hold on a busy machine:
//   FramePass/<side>/<K>/<threads>, with "ns_per_ray" the time of one ray
//   (W x H x K x K rays a frame). Goals: ns per ray at 2048 on one thread at
//   most 1.1 x that at 256; 2048 on 2 threads at most 0.6 x the time on one;
//   K = 4 at 1024 at most 16.5 x K = 1 there.
// The settings are the window's start-up ones, orthographic, over a texture
// box of every colour.
#include "render/framepass.h"
#include "render/sliderscale.h"

#include <benchmark/benchmark.h>

namespace {

Pixels::Picture colouredBox(int side)
{
    Pixels::Picture box(side, side, 0);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i)
            box.setPixel(i, j, (i & 0xFF) | (j & 0xFF) << 8 | ((i * 7 + j * 13) & 0xFF) << 16);
    }
    return box;
}

void FramePass(benchmark::State &state)
{
    Render::FrameOptions options;
    options.width = int(state.range(0));
    options.height = options.width;
    options.antialias = int(state.range(1));
    options.threads = int(state.range(2));
    const Pixels::Picture box = colouredBox(options.side());
    const Render::Settings settings = Render::settingsFor(Render::SliderPositions{});
    for (auto _ : state) {
        Render::Frame frame = Render::renderFrame(settings, false, box, options);
        benchmark::DoNotOptimize(frame.image.data());
    }
    const double rays = double(options.width) * double(options.height) * double(options.antialias * options.antialias);
    state.counters["ns_per_ray"] = benchmark::Counter(
        rays * double(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(FramePass)
    ->Args({256, 1, 1})
    ->Args({2048, 1, 1})
    ->Args({2048, 1, 2})
    ->Args({1024, 1, 1})
    ->Args({1024, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

BENCHMARK_MAIN();
