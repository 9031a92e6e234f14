// Rendering the images of a command line on one thread.
#include "cli/framerenderer.h"

#include "render/renderpass.h"

namespace Cli {

namespace {

// Which pixels' rays meet the sphere: opaque there, transparent elsewhere.
// The projection is the one the pass just used, so each pixel's ray is the
// one it cast.
void findCoverage(const ImageValues &values, Render::Context &context, Pictures::AlphaPlane &alpha)
{
    Render::Projection projection;
    projection.lens = values.lens;
    projection.lensFactor = settingsFor(values).lensfactor;
    if (projection.lens)
        projection.zoom = Render::findzoom(projection.lensFactor);

    const auto setAlpha = [&alpha](int x, int y, bool hit) {
        alpha[std::size_t(y * Pixels::ImageSize + x)] = hit ? 255 : 0;
    };
    if (context.lenses().fromControls(projection)) {
        // The columns the pass traced (kept for a sequence, traced once more
        // by the fast path for a single image) say which rays missed
        for (int x = 0; x < Pixels::ImageSize; ++x) {
            const Render::PixelGeometry *column = context.geometry().column(projection, x);
            for (int y = 0; y < Pixels::ImageSize; ++y)
                setAlpha(x, y, column[y].texel != Render::MissedTexel);
        }
        return;
    }
    Render::SurfaceHit hit;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x)
            setAlpha(x, y, Render::traceRay(float(x), float(y), projection, &hit));
    }
}

} // namespace

FrameRenderer::FrameRenderer(const Pixels::Raster &texture, const WorldMap *map, bool keepGeometry)
    : worldMap(map)
{
    host->textureBox = texture;
    context.keepTracedGeometry(keepGeometry);
}

void FrameRenderer::render(const ImageValues &values, bool transparent)
{
    host->lens = values.lens;

    // Resample the map only when the view changes
    if (worldMap) {
        const Render::GlobeView view{values.viewLongitude, values.viewLatitude};
        if (view != textureView) {
            host->textureBox = worldMap->texture(view, Pixels::TextureBackground);
            textureView = view;
        }
    }

    Render::renderPass(settingsFor(values), *host, context);
    if (transparent && !alpha) {
        alpha = std::make_unique<Pictures::AlphaPlane>();
        findCoverage(values, context, *alpha);
    }
}

} // namespace Cli
