// What one thread needs to render images of a command line: its own render
// host and context, and the texture of the last view it drew.
#pragma once

#include "cli/imagevalues.h"
#include "cli/worldmap.h"
#include "pictures/animation.h"
#include "pictures/encoding.h"
#include "pixels/picture.h"
#include "render/context.h"
#include "render/framepass.h"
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
    // With `framed` (which must outlive this), every image is drawn by
    // Render::renderFrame at its size, over `sizedTexture` (the S x S box
    // of a texture; empty for a map or no texture). A `nightMap` (with a
    // world map) is laid on the side the Sun does not light.
    FrameRenderer(const Pixels::Raster &texture, const std::optional<Pixels::Picture> &sizedTexture,
                  const WorldMap *worldMap, const WorldMap *nightMap, bool keepGeometry,
                  const Render::FrameOptions *framed);

    // Renders the image of `values`; with `transparent`, also works out
    // which rays met the sphere. Throws what the pass throws.
    void render(const ImageValues &values, bool transparent);

    // The image last drawn, as an animation frame, and as a file.
    Pictures::FrameView view() const;
    QByteArray encode(const Pictures::Encoding &encoding, QString *error) const;
    // The texture box it was drawn over, as a file.
    QByteArray encodeTexture(const Pictures::Encoding &encoding, QString *error) const;

private:
    std::unique_ptr<Render::HeadlessHost> host = std::make_unique<Render::HeadlessHost>();
    Render::Context context;
    const WorldMap *worldMap;
    const WorldMap *nightMap;
    // The night map resampled for the view of textureView, as the texture
    // box is.
    Pixels::Raster nightBox;
    std::optional<Render::GlobeView> textureView;
    // Which pixels' rays met the sphere (255) or missed it (0), once a
    // 256 x 256 pass with `transparent` has run: the projection never
    // changes between the images of one command line.
    std::unique_ptr<Pictures::AlphaPlane> alpha;

    // An image of another size, antialiasing or background.
    const Render::FrameOptions *framed;
    std::optional<Pixels::Picture> sizedBox;
    // The night map resampled as sizedBox is, when there is one.
    Pixels::Picture sizedNightBox;
    Render::Frame frame;
};

} // namespace Cli
