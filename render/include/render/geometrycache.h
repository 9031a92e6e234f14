// Geometry kept between passes and between the frames of a sequence.
//
// A pixel's ray, and so its normal and the texel it reads, depends only on
// the projection: the mode, and in the lens view the lens factor and the
// zoom (which a pass started orthographically keeps at 0 when switched to
// the lens view). The cache keeps the traced columns of the last few
// projections, keyed on exactly those, and traces a column the first time a
// pass draws it with that projection; within a column nothing can change
// the projection. One cache serves the passes of one thread.
#pragma once

#include "render/spheregeometry.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Render {

class GeometryCache
{
public:
    GeometryCache();
    ~GeometryCache();
    GeometryCache(const GeometryCache &) = delete;
    GeometryCache &operator=(const GeometryCache &) = delete;

    // The 256 traced pixels of column x (0 ... 255) for this projection, row
    // 0 first. The projection must be one SliderLenses::fromControls
    // accepts, and entry 0 of Graphics::Objects the pass's sphere. The
    // pointer holds until the next call.
    const PixelGeometry *column(const Projection &projection, int x);

    // Forgets every traced column; the memory is kept for the next pass.
    void forget();

    // Whether the cache keeps the columns it traces for the passes after
    // them (the default). Without keeping, each column is traced into one
    // column's worth of memory and drawn from there, with the same bits, and
    // the megabyte a projection's columns take is never touched. Turning it
    // off forgets and frees what was kept.
    bool keeps() const noexcept { return kept; }
    void keep(bool keepColumns);

    // How many columns the cache has traced so far: a pass that finds its
    // projection kept traces none.
    std::uint64_t tracedColumns() const noexcept { return traceCount; }

private:
    struct Entry;

    // Enough for the orthographic view, the lens view and a switch between
    // them in both directions; 1 MB of traced columns each.
    static constexpr std::size_t KeptProjections = 4;

    Entry &entryFor(const Projection &projection);

    std::array<std::unique_ptr<Entry>, KeptProjections> entries;
    Entry *latest = nullptr;
    std::uint64_t useCount = 0;
    std::uint64_t traceCount = 0;
    bool kept = true;
    // The one column a cache that keeps nothing traces into.
    std::array<PixelGeometry, Pixels::ImageSize> scratch;
};

} // namespace Render
