// Geometry kept between passes and between the frames of a sequence.
//
// A pixel's ray, and so its normal and the texel it reads, depends only on
// the projection: the mode, and in the lens view the lens factor and the
// zoom (which a pass started orthographically keeps at 0 when switched to
// the lens view). The cache keeps the traced columns of the last few
// projections, keyed on exactly those, and traces a column the first time a
// pass draws it with that projection; within a column nothing can change
// the projection. It serves the passes of one thread, as the object table
// does.
#pragma once

#include "render/spheregeometry.h"

namespace Render {

// The 256 traced pixels of column x (0 ... 255) for this projection, row 0
// first. The projection must be one projectionFromControls accepts, and
// entry 0 of Graphics::Objects the pass's sphere. The pointer holds until
// the next call.
const PixelGeometry *cachedColumn(const Projection &projection, int x);

// Forgets every traced column; the memory is kept for the next pass.
void forgetCachedGeometry();

// Whether passes keep the columns they trace for the passes after them (the
// default). A program that draws a single pass turns it off: each column is
// then traced into one column's worth of memory and drawn from there, with
// the same bits, and the megabyte a projection's columns take is never
// touched. Turning it off forgets and frees what was kept.
void keepTracedGeometry(bool keep);

} // namespace Render
