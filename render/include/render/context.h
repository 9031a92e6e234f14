// What the passes of one owner keep between them: the traced geometry of the
// projections they drew, the zooms of the focal-length slider's lens
// factors, and the gamma steps of the last gamma. Nothing a pass keeps lives
// anywhere else; the object table it sets up is the only state it shares
// with the rest of the process.
//
// The window holds one context for its passes, a glomeron-render job one for
// its frames, and each test its own. A context and its parts serve one
// thread at a time. Of what they hand out, the gamma steps are immutable and
// may be read from any thread; the geometry a cache returns is its own
// memory, rewritten by the cache's next call.
#pragma once

#include "render/fastshading.h"
#include "render/geometrycache.h"
#include "render/spheregeometry.h"

namespace Render {

class Context
{
public:
    Context() = default;
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    // Whether passes keep the columns they trace for the passes after them
    // (the default). An owner that draws a single pass turns it off: each
    // column is then traced into one column's worth of memory, with the
    // same bits. Turning it off forgets and frees what was kept.
    bool keepsTracedGeometry() const noexcept { return geometryCache.keeps(); }
    void keepTracedGeometry(bool keep) { geometryCache.keep(keep); }

    // The parts, as the pass uses them.
    GeometryCache &geometry() noexcept { return geometryCache; }
    SliderLenses &lenses() noexcept { return sliderLenses; }
    GammaStepsCache &gammaSteps() noexcept { return gammaStepsCache; }

private:
    GeometryCache geometryCache;
    SliderLenses sliderLenses;
    GammaStepsCache gammaStepsCache;
};

} // namespace Render
