// A whole image of any size and its rays a pixel, column bands shared out
// among threads.
#include "render/framepass.h"

#include "render/fastshading.h"
#include "render/passparameters.h"
#include "render/sunlight.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace Render {

namespace {

// The columns a thread takes at a time.
constexpr int BandColumns = 16;

// What every thread of a frame reads, and the image it writes: each pixel
// by exactly one thread.
class FrameTracer
{
public:
    FrameTracer(const Settings &settings, bool lens, const Pixels::Picture &texture, const FrameOptions &frameOptions,
                const Pixels::Picture *nightBox)
        : options(frameOptions), box(texture), night(nightBox), side(frameOptions.side()), half(double(side - 1) / 2.0),
          rays(frameOptions.antialias * frameOptions.antialias), pass(passParameters(settings)),
          shading(pass, gammaSteps)
    {
        projection = projectionFor(lens, settings.lensfactor);

        // The plane coordinates of every ray's column and row, once: ray i
        // of a pixel starts (2i + 1 - K) / 2K from its centre, the offset in
        // double and the sum rounded once
        const int k = options.antialias;
        across = planeCoordinates(options.width, k);
        down = planeCoordinates(options.height, k);

        frame.image = Pixels::Picture(options.width, options.height, 0);
        if (options.transparent)
            frame.alpha.assign(std::size_t(options.width) * std::size_t(options.height), 0);
    }

    // Draws columns [first, last).
    void drawColumns(int first, int last)
    {
        for (int x = first; x < last; ++x) {
            for (int y = 0; y < options.height; ++y)
                drawPixel(x, y);
        }
    }

    Frame take() { return std::move(frame); }

private:
    std::vector<double> planeCoordinates(int length, int k) const
    {
        std::vector<double> coordinates(std::size_t(length) * std::size_t(k));
        for (int index = 0; index < length; ++index) {
            const float centre = centredCoordinate(index, length, side);
            for (int i = 0; i < k; ++i) {
                const double offset = double(2 * i + 1 - k) / double(2 * k);
                const float start = static_cast<float>(double(centre) + offset);
                coordinates[std::size_t(index) * std::size_t(k) + std::size_t(i)] = planeCoordinate(start, side);
            }
        }
        return coordinates;
    }

    void drawPixel(int x, int y)
    {
        const int k = options.antialias;
        int sums[3] = {0, 0, 0};
        int hits = 0;
        for (int j = 0; j < k; ++j) {
            const double b = down[std::size_t(y) * std::size_t(k) + std::size_t(j)];
            for (int i = 0; i < k; ++i) {
                const double a = across[std::size_t(x) * std::size_t(k) + std::size_t(i)];
                SurfaceHit hit;
                std::int32_t color;
                if (traceRayAt(a, b, projection, half, &hit)) {
                    const PixelGeometry normal{hit.normal.x, hit.normal.y, hit.normal.z, 0};
                    color = shading.shadePixel(normal, box.point(hit.u, hit.v));
                    // The night side ray by ray, so that the twilight band
                    // is antialiased as the limb is
                    if (night)
                        color = nightPixel(color, night->point(hit.u, hit.v), Graphics::Dot(pass.lightDir, hit.normal));
                    ++hits;
                } else if (options.transparent) {
                    continue;
                } else {
                    color = options.background;
                }
                for (int channel = 0; channel < 3; ++channel)
                    sums[channel] += (color >> (8 * channel)) & 0xFF;
            }
        }

        // Rounded means in integers: over every ray, or with transparency
        // over the rays that hit, the alpha saying how many did
        int count = rays;
        if (options.transparent) {
            count = hits;
            frame.alpha[std::size_t(y) * std::size_t(options.width) + std::size_t(x)] =
                static_cast<std::uint8_t>((hits * 255 + rays / 2) / rays);
        }
        std::int32_t color = 0;
        if (count > 0) {
            for (int channel = 0; channel < 3; ++channel)
                color |= ((sums[channel] + count / 2) / count) << (8 * channel);
        }
        frame.image.setPixel(x, y, color);
    }

    const FrameOptions &options;
    const Pixels::Picture &box;
    const Pixels::Picture *night;
    const int side;
    const double half;
    const int rays;
    const PassParameters pass;
    // The shading's tables, made once for the frame: each hit is shaded
    // as the window's pass shades it, and so as the kernel does
    GammaStepsCache gammaSteps;
    const FastShading shading;
    Projection projection;
    std::vector<double> across;
    std::vector<double> down;
    Frame frame;
};

} // namespace

int frameThreads(const FrameOptions &options)
{
    if (std::int64_t(options.width) * std::int64_t(options.height) < ThreadedPixels)
        return 1;
    return std::max(1, options.threads);
}

Frame renderFrame(const Settings &settings, bool lens, const Pixels::Picture &texture, const FrameOptions &options,
                  const Pixels::Picture *nightBox)
{
    // The scene is written here, before any thread reads it
    setUpPassSphere();
    FrameTracer tracer(settings, lens, texture, options, nightBox);

    // Bands of columns to whichever thread is free; the first fault stops
    // every thread at its next band
    std::atomic<int> nextBand{0};
    std::atomic<bool> failed{false};
    std::exception_ptr fault;
    std::mutex faultLock;
    const auto work = [&] {
        for (;;) {
            const int first = nextBand.fetch_add(1) * BandColumns;
            if (first >= options.width || failed.load())
                return;
            try {
                tracer.drawColumns(first, std::min(first + BandColumns, options.width));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(faultLock);
                if (!fault)
                    fault = std::current_exception();
                failed.store(true);
                return;
            }
        }
    };

    const int threads = frameThreads(options);
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (fault)
        std::rethrow_exception(fault);
    return tracer.take();
}

} // namespace Render
