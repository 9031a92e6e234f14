// Encoding an animated WebP frame by frame into memory.
#include "webpanimation.h"

#include <climits>

namespace Pictures {

namespace {

// The fastest lossless effort (method 0), with the encoder's own spacing
// of key frames. On a 72-frame 256 x 256 turn of the globe that is about
// 2 ms a frame; method 1 takes nearly four times as long for a file 5 %
// smaller, a key frame every frame twice as long for one 10 % smaller
// (bench/pictures/animation_bench.cpp, webpEffort).
constexpr int LosslessLevel = 0;

// A colour long (0x00BBGGRR) and an opacity as libwebp's 0xAARRGGBB.
std::uint32_t argbOf(std::int32_t color, std::uint8_t opacity)
{
    const auto c = std::uint32_t(color);
    return std::uint32_t(opacity) << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

} // namespace

WebPAnimation::WebPAnimation(const AnimationOptions &options)
    : AnimationEncoder(AnimationFormat::WebP, options, WEBP_MAX_DIMENSION)
{
    if (!errorString().isEmpty())
        return;

    WebPAnimEncoderOptions animation;
    if (!WebPAnimEncoderOptionsInit(&animation) || !WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        fail(QStringLiteral("the installed libwebp does not match the one the program was built with"));
        return;
    }
    animation.anim_params.loop_count = options.loopCount;
    if (options.quality) {
        config.lossless = 0;
        config.quality = float(*options.quality);
    } else {
        // Lossless, with the colours under transparent pixels kept as well,
        // so every pixel decodes to exactly what it was
        WebPConfigLosslessPreset(&config, LosslessLevel);
        config.exact = 1;
    }

    picture.use_argb = 1;
    picture.width = options.width;
    picture.height = options.height;
    if (!WebPPictureAlloc(&picture)) {
        fail(QStringLiteral("out of memory for a WebP frame"));
        return;
    }
    encoder = WebPAnimEncoderNew(options.width, options.height, &animation);
    if (!encoder)
        fail(QStringLiteral("out of memory for the WebP animation encoder"));
}

WebPAnimation::~WebPAnimation()
{
    WebPAnimEncoderDelete(encoder);
    WebPPictureFree(&picture);
}

bool WebPAnimation::encodeFrame(const FrameView &frame)
{
    const int delay = frameDelay(AnimationFormat::WebP, options.fps);
    if (timestamp > INT_MAX - delay)
        return fail(QStringLiteral("too many frames for a WebP animation"));

    for (int y = 0; y < frame.height; ++y) {
        const std::size_t first = std::size_t(y) * std::size_t(frame.width);
        std::uint32_t *row = picture.argb + std::size_t(y) * std::size_t(picture.argb_stride);
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t i = first + std::size_t(x);
            row[x] = argbOf(frame.colors[i], frame.alpha ? frame.alpha[i] : 0xFF);
        }
    }
    if (!WebPAnimEncoderAdd(encoder, &picture, timestamp, &config))
        return webpFailed("encode a frame of");
    timestamp += delay;
    return true;
}

QByteArray WebPAnimation::assemble()
{
    // The last frame lasts until the end time given with no frame
    if (!WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr)) {
        webpFailed("end");
        return QByteArray();
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder, &data)) {
        webpFailed("assemble");
        return QByteArray();
    }
    QByteArray bytes(reinterpret_cast<const char *>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return bytes;
}

bool WebPAnimation::webpFailed(const char *step)
{
    const char *reason = WebPAnimEncoderGetError(encoder);
    return fail(QStringLiteral("could not %1 the WebP animation: %2")
                    .arg(QString::fromLatin1(step),
                         reason && *reason ? QString::fromUtf8(reason) : QStringLiteral("unknown error")));
}

} // namespace Pictures
