// What every animated file shares: the frame delay, the ranges of the
// options, the order of the calls, the first error.
#include "pictures/animation.h"

#include "gifanimation.h"
#include "webpanimation.h"

namespace Pictures {

namespace {

// The largest loop count for either format; the GIF writer stores it in two bytes.
constexpr int LargestLoopCount = 65535;

// The first option out of its range, in words; empty when all are in range.
QString invalidOption(AnimationFormat format, const AnimationOptions &options, int largestSide)
{
    // The width and height messages share this range text, e.g. "1 ... 65535" when largestSide is
    // 65535.
    const QString side = QStringLiteral("1 ... %1").arg(largestSide);
    if (options.width < 1 || options.width > largestSide)
        return QStringLiteral("the frame width %1 is not in %2").arg(options.width).arg(side);
    if (options.height < 1 || options.height > largestSide)
        return QStringLiteral("the frame height %1 is not in %2").arg(options.height).arg(side);
    if (options.fps < 1 || options.fps > 100)
        return QStringLiteral("the frame rate %1 is not in 1 ... 100").arg(options.fps);
    if (options.loopCount < 0 || options.loopCount > LargestLoopCount)
        return QStringLiteral("the loop count %1 is not in 0 ... %2").arg(options.loopCount).arg(LargestLoopCount);
    // GIF is checked before the range, so a GIF with any quality, even 50, gets this message.
    if (options.quality && format == AnimationFormat::Gif)
        return QStringLiteral("GIF has no quality setting");
    if (options.quality && (*options.quality < 0 || *options.quality > 100))
        return QStringLiteral("the quality %1 is not in 0 ... 100").arg(*options.quality);
    // The constructor stores this as the error, so an empty result leaves the encoder ready for
    // frames.
    return QString();
}

} // namespace

int frameDelay(AnimationFormat format, int fps)
{
    // round(units / fps) with halves up, in whole numbers:
    // floor((2 * units + fps) / (2 * fps))
    const int units = format == AnimationFormat::WebP ? 1000 : 100;
    // Integer halves-up rounding, e.g. GIF at 8 fps gives (200 + 8) / 16 = 13 for 12.5, and WebP
    // at 30 fps gives 2030 / 60 = 33.
    return (2 * units + fps) / (2 * fps);
}

AnimationEncoder::AnimationEncoder(AnimationFormat format, const AnimationOptions &options, int largestSide)
    : options(options), error(invalidOption(format, options, largestSide))
{
}

bool AnimationEncoder::addFrame(const FrameView &frame)
{
    // An earlier error returns at once, so fail is not called again and the first reason stands.
    if (!error.isEmpty())
        return false;
    if (finished)
        return fail(QStringLiteral("the animation is already finished"));
    if (!frame.colors)
        return fail(QStringLiteral("a frame without pixels"));
    // encodeFrame relies on this check, e.g. the GIF writer writes frame.width indices per row
    // into a canvas of the options' size.
    if (frame.width != options.width || frame.height != options.height) {
        return fail(QStringLiteral("a frame of %1 x %2 pixels in an animation of %3 x %4")
                        .arg(frame.width)
                        .arg(frame.height)
                        .arg(options.width)
                        .arg(options.height));
    }
    if (!encodeFrame(frame))
        return false;
    // Only frames that encoded without error are counted; finish refuses to assemble when none
    // were.
    ++frameCount;
    return true;
}

QByteArray AnimationEncoder::finish()
{
    if (error.isEmpty() && finished)
        fail(QStringLiteral("the animation is already finished"));
    if (error.isEmpty() && frameCount == 0)
        fail(QStringLiteral("an animation needs at least one frame"));
    // Set even on failure, so assemble runs at most once and a second finish reports that the
    // animation is already finished.
    finished = true;
    if (!error.isEmpty())
        return QByteArray();
    return assemble();
}

bool AnimationEncoder::fail(const QString &reason)
{
    if (error.isEmpty())
        error = reason;
    return false;
}

std::unique_ptr<AnimationEncoder> makeAnimationEncoder(AnimationFormat format, const AnimationOptions &options)
{
    if (format == AnimationFormat::WebP)
        return std::make_unique<WebPAnimation>(options);
    // Any format other than WebP gets the GIF encoder.
    return std::make_unique<GifAnimation>(options);
}

} // namespace Pictures
