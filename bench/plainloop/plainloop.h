// The render pass as it was first written: a plain per-pixel loop through
// the kernel on raw arrays, with no host, no tables and no cached geometry.
// The benchmarks time the pass against it, so it is frozen: it must not
// take any of the pass's shortcuts, or the ratios would change meaning.
#pragma once

#include "render/renderpass.h"

#include <cstdint>

namespace Bench {

// Draws the image of a pass with these settings, orthographic or lens for
// the whole pass, reading `texture` and writing `image` (256 x 256 colour
// longs each, row by row).
void plainLoop(const Render::Settings &settings, bool lens, const std::int32_t *texture, std::int32_t *image);

} // namespace Bench
