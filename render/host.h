// What the render pass asks of whoever shows it: the settings it reads once at
// its start, the projection choice it reads live, the two picture boxes and the
// event pump. The window implements it over its controls; HeadlessHost over two
// in-memory images.
#pragma once

#include "kernel/graphics.h"

#include <cstdint>

namespace Render {

class Host
{
public:
    virtual ~Host() = default;

    // Read once at the start of a pass, in the order the pass asks for them.
    virtual std::int32_t lightColor() = 0;        // the swatch's fill colour, 0x00BBGGRR
    virtual std::int16_t gammaValue() = 0;        // gamma slider, 1 ... 500
    virtual std::int16_t intensityValue() = 0;    // power slider, 0 ... 1000
    virtual Graphics::Vector lightpos() = 0;      // direction towards the light
    virtual float lensfactor() = 0;               // 0.0001 ... 60
    virtual std::int16_t phongValue() = 0;        // Phong slider, 0 ... 5000

    // Read live: true while the lens (perspective) option is selected.
    virtual bool lensSelected() = 0;

    // The render button; disabled for the length of a pass.
    virtual void setRenderEnabled(bool enabled) = 0;

    // Colour long of the texture box at (u, v), or -1 outside it.
    virtual std::int32_t texturePoint(float u, float v) = 0;

    // Sets pixel (x, y) of the image box's persistent image.
    virtual void imagePSet(float x, float y, std::int32_t color) = 0;

    // Lets pending events run; called after every column.
    virtual void doEvents() = 0;

    // Asked after every yield: true ends the pass at this column boundary
    // (the window says so when it is closing).
    virtual bool stopRequested() { return false; }
};

} // namespace Render
