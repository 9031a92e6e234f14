// What one thread needs to render images of a command line: its own render
// host and context, and the texture of the last view it drew.
#pragma once

#include "cli/imagevalues.h"
#include "cli/worldmap.h"
#include "pictures/encoding.h"
#include "render/context.h"
#include "render/headlesshost.h"

#include <memory>
#include <optional>

namespace Cli {

class FrameRenderer
{
public:
    // Renders with `texture` in the texture box, or the map's texture for
    // each image's view when `worldMap` is not null (it must outlive this).
    // `keepGeometry` keeps the traced columns from one image to the next.
    FrameRenderer(const Pixels::Raster &texture, const WorldMap *worldMap, bool keepGeometry);

    // Renders the image of `values` into image(); with `transparent`, also
    // works out coverage(). Throws what the pass throws.
    void render(const ImageValues &values, bool transparent);

    const Pixels::Raster &image() const { return host->imageBox; }
    const Pixels::Raster &texture() const { return host->textureBox; }

    // Which pixels' rays met the sphere (255) or missed it (0), once a pass
    // with `transparent` has run: the projection never changes between the
    // images of one command line.
    const Pictures::AlphaPlane *coverage() const { return alpha.get(); }

private:
    std::unique_ptr<Render::HeadlessHost> host = std::make_unique<Render::HeadlessHost>();
    Render::Context context;
    const WorldMap *worldMap;
    std::optional<Render::GlobeView> textureView;
    std::unique_ptr<Pictures::AlphaPlane> alpha;
};

} // namespace Cli
