// Animated WebP through libwebp's animation encoder: lossless frames by
// default, lossy at a given quality, each shown for round(1000 / fps)
// milliseconds, the loop count in the file's animation header.
#pragma once

#include "pictures/animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace Pictures {

class WebPAnimation final : public AnimationEncoder
{
public:
    explicit WebPAnimation(const AnimationOptions &options);
    ~WebPAnimation() override;

    WebPAnimation(const WebPAnimation &) = delete;
    WebPAnimation &operator=(const WebPAnimation &) = delete;

private:
    bool encodeFrame(const FrameView &frame) override;
    QByteArray assemble() override;

    // Records libwebp's reason for a failed step.
    bool webpFailed(const char *step);

    WebPAnimEncoder *encoder = nullptr;
    WebPConfig config{};

    // The frame being handed over, in libwebp's 0xAARRGGBB, reused.
    WebPPicture picture{};

    // When the next frame starts, in milliseconds.
    int timestamp = 0;
};

} // namespace Pictures
