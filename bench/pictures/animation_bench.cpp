// Encoding a turn of the globe as one animated file: 72 frames of 256 x 256
// of the Blue Marble (xplanet-images' earth.jpg as glomeron-render's world
// map, the view longitude from 180 down to -175 in 5-degree steps), opaque
// and with --transparent's alpha, rendered once by glomeron-render before
// the first benchmark. "items_per_second" is frames a second; "file_MB" the
// animation's size. The GIF's closeness to the exact frames, over the
// pixels that are opaque: "worst_psnr_dB" of the worst frame, and the mean
// absolute error of each channel, "mean_error_r/g/b". Against them, one
// frame written as PNG by the pictures library (the path every PNG file
// takes), and lossless WebP at other efforts straight through libwebp.
#include "pictures/animation.h"
#include "pictures/encoding.h"
#include "support/animationfiles.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int FrameCount = 72;
constexpr int Side = 256;

struct Frame {
    std::vector<std::int32_t> colors;
    std::vector<std::uint8_t> alpha;

    Pictures::FrameView view(bool withAlpha) const
    {
        return {Side, Side, colors.data(), withAlpha ? alpha.data() : nullptr};
    }
};

// The turn, rendered once for each of opaque and transparent; empty when
// the world map or the program is missing.
const std::vector<Frame> &turn(bool transparent)
{
    static std::optional<std::vector<Frame>> made[2];
    std::optional<std::vector<Frame>> &frames = made[transparent ? 1 : 0];
    if (frames)
        return *frames;
    frames.emplace();
    QTemporaryDir folder;
    if (!QFileInfo::exists(QStringLiteral(WORLD_MAP)) || !folder.isValid())
        return *frames;
    QStringList arguments{QStringLiteral("--world-map"), QStringLiteral(WORLD_MAP),
                          QStringLiteral("--frames"), QString::number(FrameCount),
                          QStringLiteral("--vary"), QStringLiteral("view-longitude=180:-175")};
    if (transparent)
        arguments << QStringLiteral("--transparent");
    arguments << folder.filePath(QStringLiteral("turn-%02d.png"));
    if (QProcess::execute(QStringLiteral(GLOMERON_RENDER), arguments) != 0)
        return *frames;
    for (int f = 0; f < FrameCount; ++f) {
        const QImage image = QImage(folder.filePath(QStringLiteral("turn-%1.png").arg(f, 2, 10, QLatin1Char('0'))))
                                 .convertToFormat(QImage::Format_ARGB32);
        if (image.size() != QSize(Side, Side)) {
            frames->clear();
            return *frames;
        }
        Frame frame;
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                const QRgb rgb = image.pixel(x, y);
                frame.colors.push_back(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
                frame.alpha.push_back(std::uint8_t(qAlpha(rgb)));
            }
        }
        frames->push_back(std::move(frame));
    }
    return *frames;
}

const std::vector<Frame> *turnOrSkip(benchmark::State &state, bool transparent)
{
    const std::vector<Frame> &frames = turn(transparent);
    if (frames.empty()) {
        state.SkipWithError("no frames: glomeron-render failed, or " WORLD_MAP " is missing (package xplanet-images)");
        return nullptr;
    }
    return &frames;
}

QByteArray encodedTurn(Pictures::AnimationFormat format, const std::vector<Frame> &frames, bool withAlpha)
{
    Pictures::AnimationOptions options;
    options.width = Side;
    options.height = Side;
    const auto encoder = Pictures::makeAnimationEncoder(format, options);
    for (const Frame &frame : frames)
        encoder->addFrame(frame.view(withAlpha));
    return encoder->finish();
}

// Encodes the turn in every iteration and returns the last file; empty,
// with the benchmark skipped, when there are no frames or the encoder
// failed.
QByteArray timedTurn(benchmark::State &state, Pictures::AnimationFormat format)
{
    const bool transparent = state.range(0) != 0;
    const std::vector<Frame> *frames = turnOrSkip(state, transparent);
    if (!frames)
        return QByteArray();
    QByteArray file;
    for (auto _ : state)
        file = encodedTurn(format, *frames, transparent);
    if (file.isEmpty()) {
        state.SkipWithError("the encoder failed");
        return QByteArray();
    }
    state.SetItemsProcessed(state.iterations() * FrameCount);
    state.counters["file_MB"] = double(file.size()) / 1e6;
    return file;
}

void webpTurn(benchmark::State &state)
{
    timedTurn(state, Pictures::AnimationFormat::WebP);
}

void gifTurn(benchmark::State &state)
{
    const QByteArray file = timedTurn(state, Pictures::AnimationFormat::Gif);
    if (file.isEmpty())
        return;
    const bool transparent = state.range(0) != 0;
    const std::vector<Frame> &frames = turn(transparent);
    const std::optional<DecodedAnimation> animation = decodeGif(file);
    if (!animation || animation->frames.size() != frames.size()) {
        state.SkipWithError("the GIF does not read back");
        return;
    }

    // How close each frame came, over the pixels that are opaque
    double worstPsnr = INFINITY;
    double errors[3] = {};
    double pixels = 0.0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Frame &frame = frames[f];
        const std::vector<std::uint8_t> &rgba = animation->frames[f].rgba;
        double squares = 0.0;
        double samples = 0.0;
        for (std::size_t i = 0; i < frame.colors.size(); ++i) {
            if (transparent && frame.alpha[i] < 128)
                continue;
            for (std::size_t c = 0; c < 3; ++c) {
                const int error = int(rgba[4 * i + c]) - (frame.colors[i] >> (8 * c) & 0xFF);
                squares += double(error * error);
                errors[c] += std::abs(error);
                samples += 1.0;
            }
            pixels += 1.0;
        }
        worstPsnr = std::min(worstPsnr, 10.0 * std::log10(255.0 * 255.0 * samples / squares));
    }
    state.counters["worst_psnr_dB"] = worstPsnr;
    state.counters["mean_error_r"] = errors[0] / pixels;
    state.counters["mean_error_g"] = errors[1] / pixels;
    state.counters["mean_error_b"] = errors[2] / pixels;
}

// One frame of the turn as the pictures library writes a PNG file.
void pngFrame(benchmark::State &state)
{
    const bool transparent = state.range(0) != 0;
    const std::vector<Frame> *frames = turnOrSkip(state, transparent);
    if (!frames)
        return;
    const Frame &frame = (*frames)[FrameCount / 2];
    Pixels::Raster raster;
    std::copy(frame.colors.begin(), frame.colors.end(), raster.data());
    Pictures::AlphaPlane alpha;
    std::copy(frame.alpha.begin(), frame.alpha.end(), alpha.begin());
    Pictures::Encoding encoding;
    encoding.format = Pictures::ImageFormat::Png;
    encoding.alpha = transparent ? &alpha : nullptr;
    QByteArray file;
    for (auto _ : state)
        file = Pictures::encodeImage(raster, encoding);
    state.SetItemsProcessed(state.iterations());
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

// The opaque turn as lossless WebP straight through libwebp's animation
// encoder at a method and quality, with the encoder's own key frames or a
// key frame every frame: what the other efforts would cost.
void webpEffort(benchmark::State &state)
{
    const std::vector<Frame> *frames = turnOrSkip(state, false);
    if (!frames)
        return;
    std::size_t size = 0;
    for (auto _ : state) {
        WebPAnimEncoderOptions animation;
        WebPAnimEncoderOptionsInit(&animation);
        if (state.range(2) != 0)
            animation.kmax = 1;
        WebPAnimEncoder *encoder = WebPAnimEncoderNew(Side, Side, &animation);
        WebPConfig config;
        WebPConfigInit(&config);
        config.lossless = 1;
        config.exact = 1;
        config.method = int(state.range(0));
        config.quality = float(state.range(1));
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = Side;
        picture.height = Side;
        WebPPictureAlloc(&picture);
        int timestamp = 0;
        for (const Frame &frame : *frames) {
            for (std::size_t i = 0; i < frame.colors.size(); ++i) {
                const auto c = std::uint32_t(frame.colors[i]);
                picture.argb[i] = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            }
            WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
            timestamp += 40;
        }
        WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
        WebPData data;
        WebPDataInit(&data);
        WebPAnimEncoderAssemble(encoder, &data);
        size = data.size;
        WebPDataClear(&data);
        WebPPictureFree(&picture);
        WebPAnimEncoderDelete(encoder);
    }
    state.SetItemsProcessed(state.iterations() * FrameCount);
    state.counters["file_MB"] = double(size) / 1e6;
}

} // namespace

BENCHMARK(webpTurn)->ArgName("transparent")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gifTurn)->ArgName("transparent")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pngFrame)->ArgName("transparent")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(webpEffort)
    ->ArgNames({"method", "quality", "every_key"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({2, 25, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
