// Draws every row of the cross-machine table and prints one line per row:
// its name and the digest of what it produced. Built for two machines from
// the same sources, the two outputs must be the same line for line.
// Usage: crosscheck
#include "cases.h"
#include "digest.h"

#include "render/context.h"
#include "render/headlesshost.h"

#include <cinttypes>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace Crosscheck;

// Every texel its own colour: red across, green down, blue from both.
Pixels::Raster generatedTexture()
{
    Pixels::Raster texture;
    // Every channel comes from the coordinates. For example, column 3 and row 2 give red 3, green
    // 2 and blue 3 * 7 + 2 * 13 = 47.
    for (int row = 0; row < Pixels::ImageSize; ++row)
        for (int column = 0; column < Pixels::ImageSize; ++column)
            texture.setPixel(column, row, Render::lightColorOf(column, row, (column * 7 + row * 13) & 0xff));
    return texture;
}

std::uint64_t drawn(const PassCase &pass)
{
    // A fresh host and Context for every row, so nothing drawn or cached for one row reaches the
    // next.
    Render::HeadlessHost host;
    host.lens = pass.lens;
    if (pass.texture == Texture::Generated)
        host.textureBox = generatedTexture();

    Render::Context context;
    // The kernel path does not take the context.
    const Render::PassResult result = pass.path == Path::Kernel
                                          ? Render::renderPassThroughKernel(pass.settings, host)
                                          : Render::renderPass(pass.settings, host, context);
    // A pass that stops early throws, and main then prints the error and returns 1 without
    // printing later rows.
    if (result != Render::PassResult::Finished)
        throw std::runtime_error("the pass stopped early");

    Digest digest;
    const Pixels::Raster &image = host.imageBox;
    // Pixels are fed in row-major order, so both machines digest the same sequence.
    for (int row = 0; row < Pixels::ImageSize; ++row)
        for (int column = 0; column < Pixels::ImageSize; ++column)
            digest.addInt32(image.pixel(column, row));
    return digest.value();
}

// The same pattern in a box of any side.
Pixels::Picture generatedBox(int side, bool night)
{
    Pixels::Picture box(side, side, 0);
    // Every channel is masked to a byte, so boxes wider than 256 repeat the pattern. In a night
    // box, column 10 and row 4 give red 54, green 12 and blue 10.
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            box.setPixel(column, row,
                         night ? Render::lightColorOf((column * 5 + row) & 0xff, (row * 3) & 0xff, column & 0xff)
                               : Render::lightColorOf(column & 0xff, row & 0xff, (column * 7 + row * 13) & 0xff));
    return box;
}

std::uint64_t framed(const FrameCase &frame)
{
    const int side = frame.options.side();
    const Pixels::Picture nightBox = generatedBox(side, true);
    // The night box is passed only when the row asks for one; otherwise the pointer is null.
    const Render::Frame image = Render::renderFrame(frame.settings, frame.lens, generatedBox(side, false),
                                                    frame.options, frame.night ? &nightBox : nullptr);
    Digest digest;
    for (int row = 0; row < image.image.height(); ++row)
        for (int column = 0; column < image.image.width(); ++column)
            digest.addInt32(image.image.pixel(column, row));
    // The alpha bytes are digested after every colour pixel, each widened to 32 bits.
    for (const std::uint8_t alpha : image.alpha)
        digest.addInt32(alpha);
    return digest.value();
}

std::uint64_t resampled(const MapCase &map)
{
    const Render::GlobeRotation rotation(map.view);
    Digest digest;
    for (int row = 0; row < Pixels::ImageSize; ++row) {
        for (int column = 0; column < Pixels::ImageSize; ++column) {
            // Each texel is turned into a place on the globe for this view and then sampled on the
            // map, and all four neighbour indices and both weights are digested.
            const Render::MapSample sample = Render::mapSample(rotation.texelPlace(column, row), map.width,
                                                               map.height);
            digest.addInt32(sample.left);
            digest.addInt32(sample.right);
            digest.addInt32(sample.top);
            digest.addInt32(sample.bottom);
            digest.addDouble(sample.across);
            digest.addDouble(sample.down);
        }
    }
    return digest.value();
}

} // namespace

int main()
{
    try {
        for (const PassCase &row : passCases())
            std::printf("%s %016" PRIx64 "\n", row.name.c_str(), drawn(row));
        for (const FrameCase &row : frameCases())
            std::printf("%s %016" PRIx64 "\n", row.name.c_str(), framed(row));
        for (const MapCase &row : mapCases())
            std::printf("%s %016" PRIx64 "\n", row.name.c_str(), resampled(row));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "crosscheck: %s\n", error.what());
        return 1;
    }
    // Output may still be buffered, so a failed flush also ends with status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
