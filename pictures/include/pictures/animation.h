// Animated picture files built one frame at a time: WebP through libwebp's
// animation encoder, GIF through giflib. A caller hands each frame over as
// soon as it is drawn and may reuse its pixels at once; the encoder keeps
// only what it has encoded. The whole file is returned in memory, for the
// caller to write where it belongs. The same frames give the same bytes on
// every run.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace Pictures {

enum class AnimationFormat { WebP, Gif };

// One frame as the caller holds it: width x height colour longs
// (0x00BBGGRR), row by row, top first, and optionally one opacity a pixel
// (0 transparent ... 255 opaque) in the same order. Without an opacity plane
// the frame is opaque.
struct FrameView {
    int width = 0;
    int height = 0;
    const std::int32_t *colors = nullptr;
    const std::uint8_t *alpha = nullptr;
};

struct AnimationOptions {
    // The size of every frame: 1 ... 16383 on each side for WebP, 1 ... 65535
    // for GIF.
    int width = 0;
    int height = 0;

    // Frames a second, 1 ... 100; each frame shows for frameDelay() units.
    int fps = 25;

    // How many times the animation plays, stored as the file's own loop
    // count: 0 (the default) plays it for ever. 0 ... 65535.
    int loopCount = 0;

    // WebP only: none (the default) encodes every frame losslessly, so it
    // decodes to exactly the pixels given; 0 ... 100 encodes lossy frames at
    // that quality.
    std::optional<int> quality;
};

// How long one frame shows, in the format's own unit, rounded to the
// nearest with halves up: round(1000 / fps) milliseconds for WebP,
// round(100 / fps) hundredths of a second for GIF. fps is 1 ... 100.
int frameDelay(AnimationFormat format, int fps);

class AnimationEncoder
{
public:
    virtual ~AnimationEncoder() = default;

    // Encodes the next frame, which must have the animation's size. False
    // (and errorString() says why) if it does not or it cannot be encoded,
    // and after any earlier error: every later call then fails as well.
    bool addFrame(const FrameView &frame);

    // The whole file; the encoder takes no frames afterwards. Empty, with
    // errorString() saying why, when no frame was added or anything failed.
    // A GIF holds one image a frame. libwebp's animation encoder joins a
    // frame equal to the one before it to that one, lengthening its delay,
    // so every frame still shows for its own time; and a WebP left with
    // one frame is written as a still picture, which has no delay or loop
    // count to store.
    QByteArray finish();

    // What went wrong first, in plain words; empty while all is well.
    QString errorString() const { return error; }

protected:
    // Checks the options against their ranges, with frames of at most
    // largestSide pixels on each side; any out of range is the encoder's
    // first error.
    AnimationEncoder(AnimationFormat format, const AnimationOptions &options, int largestSide);

    // The format's own work, called only while no error has happened, with
    // a frame of the animation's size.
    virtual bool encodeFrame(const FrameView &frame) = 0;
    virtual QByteArray assemble() = 0;

    // Records the first error; returns false so callers can return it.
    bool fail(const QString &reason);

    const AnimationOptions options;

private:
    QString error;
    int frameCount = 0;
    bool finished = false;
};

// An encoder of this format. When the options are out of range the encoder
// refuses every frame, and errorString() names the option and its range.
std::unique_ptr<AnimationEncoder> makeAnimationEncoder(AnimationFormat format, const AnimationOptions &options);

} // namespace Pictures
