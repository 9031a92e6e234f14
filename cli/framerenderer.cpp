// Rendering the images of a command line on one thread.
#include "cli/framerenderer.h"

#include "cli/sunoptions.h"
#include "render/nightside.h"
#include "render/renderpass.h"

namespace Cli {

namespace {

// The projection a pass casts its rays with for these values.
Render::Projection projectionOf(const ImageValues &values)
{
    return Render::projectionFor(values.lens, settingsFor(values).lensfactor);
}

// Which pixels' rays meet the sphere: opaque there, transparent elsewhere.
// The projection is the one the pass just used, so each pixel's ray is the
// one it cast.
void findCoverage(const ImageValues &values, Render::Context &context, Pictures::AlphaPlane &alpha)
{
    const Render::Projection projection = projectionOf(values);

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

FrameRenderer::FrameRenderer(const Pixels::Raster &texture, const std::optional<Pixels::Picture> &sizedTexture,
                             const WorldMap *map, const WorldMap *night, bool keepGeometry,
                             const Render::FrameOptions *framedOptions)
    : worldMap(map), nightMap(night), framed(framedOptions), sizedBox(sizedTexture)
{
    host->textureBox = texture;
    context.keepTracedGeometry(keepGeometry);
}

void FrameRenderer::render(const ImageValues &values, bool transparent)
{
    host->lens = values.lens;
    const Render::GlobeView view{values.viewLongitude, values.viewLatitude};

    // Resample the maps only when the view changes
    if (worldMap && view != textureView) {
        const int side = framed ? framed->side() : Pixels::ImageSize;
        DayAndNight boxes = dayAndNight(*worldMap, nightMap, view, side, framed ? framed->threads : 1);
        if (framed) {
            sizedBox = std::move(boxes.day);
            sizedNightBox = std::move(boxes.night);
        } else {
            host->textureBox = Pixels::rasterOf(boxes.day);
            if (nightMap)
                nightBox = Pixels::rasterOf(boxes.night);
        }
        textureView = view;
    }

    if (framed) {
        if (!sizedBox)
            sizedBox = Pixels::Picture(framed->side(), framed->side(), Pixels::TextureBackground);
        frame = Render::renderFrame(imageSettings(values), values.lens, *sizedBox, *framed,
                                    nightMap ? &sizedNightBox : nullptr);
        return;
    }

    const Render::Settings settings = imageSettings(values);
    Render::renderPass(settings, *host, context);
    if (nightMap)
        Render::layNightSide(settings, projectionOf(values), context, nightBox, host->imageBox);
    if (transparent && !alpha) {
        alpha = std::make_unique<Pictures::AlphaPlane>();
        findCoverage(values, context, *alpha);
    }
}

Pictures::FrameView FrameRenderer::view() const
{
    if (framed)
        return Pictures::FrameView{frame.image.width(), frame.image.height(), frame.image.data(),
                                   frame.alpha.empty() ? nullptr : frame.alpha.data()};
    return Pictures::FrameView{Pixels::ImageSize, Pixels::ImageSize, host->imageBox.data(),
                               alpha ? alpha->data() : nullptr};
}

QByteArray FrameRenderer::encode(const Pictures::Encoding &encoding, QString *error) const
{
    if (framed)
        return Pictures::encodeImage(frame.image, frame.alpha, encoding, error);
    Pictures::Encoding withAlpha = encoding;
    withAlpha.alpha = alpha.get();
    return Pictures::encodeImage(host->imageBox, withAlpha, error);
}

QByteArray FrameRenderer::encodeTexture(const Pictures::Encoding &encoding, QString *error) const
{
    if (framed)
        return Pictures::encodeImage(*sizedBox, {}, encoding, error);
    return Pictures::encodeImage(host->textureBox, encoding, error);
}

} // namespace Cli
