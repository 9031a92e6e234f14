// The render host without a window: settings held in a struct, the two
// picture boxes as in-memory rasters, and no events to run.
#pragma once

#include "render/raster.h"
#include "render/renderpass.h"

#include <functional>

namespace Render {

// Background colours of the two picture boxes, 0x00BBGGRR.
constexpr std::int32_t ImageBackground = 0x00400000;
constexpr std::int32_t TextureBackground = 0x00404000;

// A host whose start-of-pass settings come from a Settings record rather
// than from controls.
class SettingsHost : public Host
{
public:
    Settings settings;

    std::int32_t lightColor() override { return settings.lightColor; }
    std::int16_t gammaValue() override { return settings.gammaValue; }
    std::int16_t intensityValue() override { return settings.intensityValue; }
    Graphics::Vector lightpos() override { return settings.lightpos; }
    float lensfactor() override { return settings.lensfactor; }
    std::int16_t phongValue() override { return settings.phongValue; }
};

class HeadlessHost final : public SettingsHost
{
public:
    bool lens = false;
    Raster texture{TextureBackground};
    Raster image{ImageBackground};
    bool renderEnabled = true;

    // Called at every yield with the number of columns finished so far
    // (1 ... 256); tests use it to act between columns.
    std::function<void(int)> onYield;
    bool stop = false;

    bool lensSelected() override { return lens; }
    void setRenderEnabled(bool enabled) override { renderEnabled = enabled; }
    std::int32_t texturePoint(float u, float v) override { return texture.point(u, v); }
    void imagePSet(float x, float y, std::int32_t color) override { image.pset(x, y, color); }
    void doEvents() override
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
