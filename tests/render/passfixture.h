// Shared by the render tests: a headless host whose texture tells where it
// was sampled, and the disc the sphere covers in orthographic mode.
#pragma once

#include "render/headlesshost.h"

#include <cstdint>
#include <memory>

namespace PassFixture {

// Texel (i, j) of the coordinate texture: red i, green j, blue 0x80. A lit
// pixel at Phong 0 shows exactly the texel it read.
inline std::int32_t coordinateTexel(int i, int j)
{
    return i | j << 8 | 0x80 << 16;
}

inline void fillWithCoordinates(Pixels::Raster &raster)
{
    for (int j = 0; j < Pixels::ImageSize; ++j) {
        for (int i = 0; i < Pixels::ImageSize; ++i)
            raster.setPixel(i, j, coordinateTexel(i, j));
    }
}

// A host at the window's start-up settings, showing the coordinate texture.
inline std::unique_ptr<Render::HeadlessHost> makeHost()
{
    auto host = std::make_unique<Render::HeadlessHost>();
    fillWithCoordinates(host->textureBox);
    return host;
}

// Pixels whose orthographic ray meets the sphere: (2x - 255)^2 + (2y - 255)^2 < 255^2.
inline bool insideDisc(int x, int y)
{
    const int dx = 2 * x - 255;
    const int dy = 2 * y - 255;
    return dx * dx + dy * dy < 255 * 255;
}

} // namespace PassFixture
