// The night side over a drawn image.
#include "render/nightside.h"

#include "render/context.h"
#include "render/sunlight.h"

namespace Render {

// The cosine is the kernel's Dot (double, rounded once to float32) of the
// normalised light and the normal, as the pass shades with it.
void layNightSide(const Settings &settings, const Projection &projection, Context &context,
                  const Pixels::Raster &nightBox, Pixels::Raster &image)
{
    const Graphics::Vector lightDir = Graphics::Normalize(settings.lightpos);

    // The columns the pass traced, where it takes them
    if (sceneIsPassSphere() && context.lenses().fromControls(projection)) {
        for (int x = 0; x < Pixels::ImageSize; ++x) {
            const PixelGeometry *column = context.geometry().column(projection, x);
            for (int y = 0; y < Pixels::ImageSize; ++y) {
                const PixelGeometry &pixel = column[y];
                if (pixel.texel == MissedTexel)
                    continue;
                const Graphics::Vector normal = {pixel.nx, pixel.ny, pixel.nz, 0.0f};
                const std::int32_t night = pixel.texel < 0 ? -1 : nightBox.data()[pixel.texel];
                image.setPixel(x, y, nightPixel(image.pixel(x, y), night, Graphics::Dot(lightDir, normal)));
            }
        }
        return;
    }

    // Every other ray the kernel's way
    SurfaceHit hit;
    for (int x = 0; x < Pixels::ImageSize; ++x) {
        for (int y = 0; y < Pixels::ImageSize; ++y) {
            if (!traceRay(float(x), float(y), projection, &hit))
                continue;
            const std::int32_t night = nightBox.point(hit.u, hit.v);
            image.setPixel(x, y, nightPixel(image.pixel(x, y), night, Graphics::Dot(lightDir, hit.normal)));
        }
    }
}

} // namespace Render
