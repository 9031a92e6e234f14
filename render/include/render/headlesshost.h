// The render host without a window: the two picture boxes as rasters, and no
// events to run.
#pragma once

#include "render/host.h"

#include <functional>

namespace Render {

class HeadlessHost final : public Host
{
public:
    bool lens = false;
    Pixels::Raster textureBox{Pixels::TextureBackground};
    Pixels::Raster imageBox{Pixels::ImageBackground};
    bool renderEnabled = true;

    // Called at every yield with the number of columns finished so far
    // (1 ... 256); tests use it to act between columns.
    std::function<void(int)> onYield;
    bool stop = false;

    bool lensSelected() override { return lens; }
    void setRenderEnabled(bool enabled) override { renderEnabled = enabled; }
    const Pixels::Raster &texture() override { return textureBox; }
    Pixels::Raster &image() override { return imageBox; }
    void doEvents(int) override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }
    bool stopRequested() override { return stop; }

    int yieldCount() const { return yields; }

private:
    int yields = 0;
};

} // namespace Render
