// Animated GIF through giflib: each frame a full-size image with its own
// palette, shown for round(100 / fps) hundredths of a second, cleared to
// the background before the next, the loop count in the NETSCAPE2.0
// application extension.
#pragma once

#include "pictures/animation.h"
#include "quantizer.h"

#include <gif_lib.h>

namespace Pictures {

class GifAnimation final : public AnimationEncoder
{
public:
    explicit GifAnimation(const AnimationOptions &options);
    ~GifAnimation() override;

    GifAnimation(const GifAnimation &) = delete;
    GifAnimation &operator=(const GifAnimation &) = delete;

private:
    bool encodeFrame(const FrameView &frame) override;
    QByteArray assemble() override;

    // Records giflib's reason for a failed step.
    bool gifFailed(const char *step, int code);

    // The file so far; giflib appends to it.
    QByteArray bytes;
    GifFileType *gif = nullptr;
    Quantizer quantizer;
};

} // namespace Pictures
