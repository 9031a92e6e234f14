// A whole image of any size, with K x K rays a pixel, on several threads:
// what glomeron-render draws at sizes and settings other than the window's
// 256 x 256 pass. Each ray goes the kernel's way (traceRay's arithmetic with
// the size's plane coordinates and texture box) and is shaded as the pass
// shades it; docs/numeric-model.md says where each rounding happens.
//
// The scene table's entry 0 is set up before any thread starts, and the
// threads only read it.
#pragma once

#include "pixels/picture.h"
#include "render/renderpass.h"

#include <cstdint>
#include <vector>

namespace Render {

// The sides an image may have, and the rays a pixel's side.
constexpr int SmallestSide = 16;
constexpr int LargestSide = 8192;
constexpr int MostRaysAcross = 8;

// Images with at least this many pixels are drawn on several threads.
constexpr std::int64_t ThreadedPixels = 512 * 512;

struct FrameOptions {
    int width = 256;
    int height = 256;
    // K: K x K rays a pixel, 1 ... MostRaysAcross.
    int antialias = 1;
    // The colour long a ray that misses counts as (not with transparent).
    std::int32_t background = 0;
    // Rays that miss are transparent: an alpha a pixel, and the colours are
    // the means of the rays that hit.
    bool transparent = false;
    // The threads a large image is drawn on; at least 1.
    int threads = 1;

    int side() const noexcept { return width < height ? width : height; }
};

struct Frame {
    Pixels::Picture image;
    // With transparent: one opacity a pixel, row by row; otherwise empty.
    std::vector<std::uint8_t> alpha;
};

// The float32 plane coordinate of pixel `index` of a row or column of
// `length` pixels, centred on a sphere `side` pixels across:
// index - (length - side) / 2, the halving in double, rounded once.
inline float centredCoordinate(int index, int length, int side)
{
    return static_cast<float>(double(index) - double(length - side) / 2.0);
}

// The threads a frame of these options is drawn on: 1 below ThreadedPixels.
int frameThreads(const FrameOptions &options);

// Draws the image. `texture` is the S x S texture box (S = options.side()),
// `lens` chooses the projection; the lens's zoom is found for the settings'
// lens factor. With `nightBox` (an S x S box too), each ray that meets the
// sphere also reads it where it read the texture box and takes nightPixel
// (sunlight.h) with the float32 Dot of the pass's light and its normal,
// before the rays of a pixel are averaged. A kernel fault on any thread is
// thrown here after every thread has stopped.
Frame renderFrame(const Settings &settings, bool lens, const Pixels::Picture &texture, const FrameOptions &options,
                  const Pixels::Picture *nightBox = nullptr);

} // namespace Render
