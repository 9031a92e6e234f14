// What the render pass asks of whoever shows it, besides the settings it is
// given at its start: the projection choice and the texture box's pixels,
// which may both change between columns, the image box's pixels it draws
// into, the render button and the event pump. The window implements it over
// its controls; HeadlessHost over two rasters.
#pragma once

#include "pixels/raster.h"

namespace Render {

class Host
{
public:
    virtual ~Host() = default;

    // True while the lens (perspective) option is selected. Asked at the
    // start and after every yield: nothing can change it within a column.
    virtual bool lensSelected() = 0;

    // The render button; disabled for the length of a pass.
    virtual void setRenderEnabled(bool enabled) = 0;

    // The texture box's pixels, read with Point's rules. Asked again after
    // every yield, since a texture loaded meanwhile replaces them.
    virtual const Pixels::Raster &texture() = 0;

    // The image box's persistent pixels; the pass sets each once, with
    // PSet's rules. Asked again after every yield.
    virtual Pixels::Raster &image() = 0;

    // Column `column` of the image is drawn: show it and let pending events
    // run. Called after every column.
    virtual void doEvents(int column) = 0;

    // Asked after every yield: true ends the pass at this column boundary
    // (the window says so when it is closing).
    virtual bool stopRequested() { return false; }
};

} // namespace Render
