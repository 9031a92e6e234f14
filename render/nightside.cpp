// The night side over a drawn image.
#include "render/nightside.h"

#include "render/context.h"
#include "render/sunlight.h"

namespace Render {

namespace {

// The three channels of `day` each blended with those of `night` at this
// cosine, rounded as nightChannel rounds; a weight of 0 leaves every
// channel as it is, as nightChannel would.
std::int32_t blendedPixel(std::int32_t day, std::int32_t night, float cosine)
{
    const double weight = nightWeight(cosine);
    if (weight == 0.0)
        return day;
    std::int32_t pixel = 0;
    for (const int shift : {0, 8, 16}) {
        const std::uint8_t dayByte = static_cast<std::uint8_t>((day >> shift) & 0xFF);
        const std::uint8_t nightByte = static_cast<std::uint8_t>((night >> shift) & 0xFF);
        pixel |= std::int32_t(nightChannel(dayByte, nightByte, weight)) << shift;
    }
    return pixel;
}

} // namespace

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
                image.setPixel(x, y, blendedPixel(image.pixel(x, y), night, Graphics::Dot(lightDir, normal)));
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
            image.setPixel(x, y, blendedPixel(image.pixel(x, y), night, Graphics::Dot(lightDir, hit.normal)));
        }
    }
}

} // namespace Render
