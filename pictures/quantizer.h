// A frame turned into at most 256 colours for GIF: an exact palette when
// the frame has few enough colours, otherwise one worked out by splitting
// the frame's colours where that removes the most squared error and
// refining the result with a few rounds of nearest-colour averaging. No
// dithering: a pixel always takes its nearest palette colour, so areas that
// stay the same from frame to frame do not shimmer.
#pragma once

#include "pictures/animation.h"

#include <cstdint>
#include <vector>

namespace Pictures {

// Pixels whose opacity is below this are transparent.
constexpr int OpaqueFrom = 128;

struct IndexedFrame {
    // Red, green and blue of each palette entry, 0x00RRGGBB; at most 256.
    std::vector<std::uint32_t> palette;

    // One palette index a pixel, row by row.
    std::vector<std::uint8_t> indices;

    // The entry every transparent pixel takes, or -1 when none is.
    int transparentIndex = -1;
};

class Quantizer
{
public:
    Quantizer();

    // The palette and the indices of one frame. The same frame always gives
    // the same result.
    IndexedFrame indexed(const FrameView &frame);

private:
    struct Bin;
    struct Box;

    bool exactPalette(const FrameView &frame, bool transparent, IndexedFrame *result);
    void fillHistogram(const FrameView &frame);
    std::vector<std::uint32_t> reducedPalette(int size);

    // Sums of the pixels of each histogram cell (five bits of red, six of
    // green, five of blue), and the cells in use; kept between frames, and
    // cleared cell by cell.
    std::vector<std::uint64_t> cellSums;
    std::vector<std::uint32_t> usedCells;
};

} // namespace Pictures
