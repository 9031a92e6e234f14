// Animated WebP and GIF files, read back through the libraries' own
// decoders: the frame count, each frame's delay, the loop count; lossless
// WebP frames equal to the pixels given, alpha and the colours under
// transparent pixels included; GIF frames close to them (at least 30 dB)
// with the transparent index exactly where the opacity is below 128; the
// same bytes for the same frames; and the calls refused cleanly.
#include "pictures/animation.h"
#include "support/animationfiles.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <random>

// Registers the format enum with Qt's meta-type system, so `QTest::addColumn` and `QFETCH` can
// carry it as a data-row column.
Q_DECLARE_METATYPE(Pictures::AnimationFormat)

namespace {

using Pictures::AnimationFormat;

// One input frame: `colors` holds one 24-bit colour per pixel, row by row, with red in the low
// byte and blue in bits 16–23. `alpha` is either empty, meaning every pixel is opaque, or holds
// one opacity per pixel.
struct TestFrame {
    int width = 0;
    int height = 0;
    std::vector<std::int32_t> colors;
    std::vector<std::uint8_t> alpha;

    TestFrame() = default;
    // Colours start as zero (black), and `alpha` starts empty, so a frame is opaque until a plane
    // is pushed.
    TestFrame(int w, int h) : width(w), height(h), colors(std::size_t(w) * std::size_t(h)) {}

    // An empty plane is passed as a null alpha pointer, so the encoder sees an opaque frame rather
    // than a zero-length plane. The view points into this frame's vectors, so the frame must
    // outlive the call that uses it.
    Pictures::FrameView view() const { return {width, height, colors.data(), alpha.empty() ? nullptr : alpha.data()}; }
    std::uint8_t opacity(std::size_t i) const { return alpha.empty() ? 255 : alpha[i]; }
};

using Frames = std::vector<TestFrame>;

// Opacities that cover both ends and both sides of the GIF's threshold.
constexpr std::uint8_t EdgeOpacities[] = {0, 1, 127, 128, 129, 255};

// The seed fixes the whole sequence, so a data row gives the same pixels on every run. Colours are
// masked to 24 bits.
Frames randomFrames(unsigned seed, int width, int height, int count, bool withAlpha)
{
    // Same seed, same frames: `wrongFrameRefused` uses seed 8 for both of its frames.
    std::mt19937 random(seed);
    Frames frames;
    for (int f = 0; f < count; ++f) {
        TestFrame frame(width, height);
        for (std::int32_t &color : frame.colors)
            color = std::int32_t(random() & 0x00FFFFFF);
        // Every third pixel (i % 3 == 0) takes one of the six edge opacities. The others take any
        // byte, so both sides of 128 occur throughout the frame.
        if (withAlpha) {
            for (std::size_t i = 0; i < frame.colors.size(); ++i)
                frame.alpha.push_back(i % 3 == 0 ? EdgeOpacities[random() % 6] : std::uint8_t(random()));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The sample Earth texture, its columns rolled further round each frame: a
// photograph's colours, different in every frame. With alpha, a disc is
// opaque and the corners around it transparent, with the threshold's
// opacities along its rim.
Frames earthFrames(int count, bool withAlpha)
{
    // Converted to RGB32 so that `pixel()` gives opaque colours whatever the file's own format.
    const QImage earth = QImage(QStringLiteral(EARTH_TEXTURE)).convertToFormat(QImage::Format_RGB32);
    Frames frames;
    for (int f = 0; f < count; ++f) {
        TestFrame frame(earth.width(), earth.height());
        for (int y = 0; y < earth.height(); ++y) {
            for (int x = 0; x < earth.width(); ++x) {
                // The source column moves 37 further right each frame, wrapping at the width. For
                // example, frame 2 reads column 74 for x = 0.
                const QRgb rgb = earth.pixel((x + 37 * f) % earth.width(), y);
                // Index of the pixel within the row-by-row vectors.
                const std::size_t i = std::size_t(y * earth.width() + x);
                // Repacked with red low, as `rgbaOf` expects.
                frame.colors[i] = std::int32_t(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
                if (withAlpha) {
                    // The distance from (127.5, 127.5) is truncated to an integer.
                    const int d = int(std::hypot(x - 127.5, y - 127.5));
                    // Distances below 120 are opaque, 126 and beyond are transparent, and 120 to
                    // 125 index the edge table in order. For example, d = 123 gives 128, the
                    // lowest opacity the GIF keeps visible, and d = 122 gives 127, the highest it
                    // makes transparent.
                    frame.alpha.push_back(d < 120 ? 255 : d < 126 ? EdgeOpacities[d - 120] : 0);
                }
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Exactly `colorCount` colours, spread over the whole cube and the frame.
Frames fewColorFrames(int colorCount, bool withAlpha)
{
    // 97 × 61 = 5917 pixels, an odd size in both directions.
    TestFrame frame(97, 61);
    for (std::size_t i = 0; i < frame.colors.size(); ++i) {
        // Pixel i uses colour number i mod `colorCount`, so every number up to `colorCount` − 1
        // occurs, many times over, across the frame.
        const auto c = std::uint32_t(i % std::size_t(colorCount));
        // Multiplying by an odd constant modulo 2^32 scatters consecutive colour numbers. Bits
        // 8–31 of the product become the 24-bit colour.
        frame.colors[i] = std::int32_t((c * 0x9E3779B1u) >> 8 & 0x00FFFFFF);
        // Every fifth pixel (i % 5 == 4) is fully transparent and the rest fully opaque, so no
        // pixel lies near the GIF threshold.
        if (withAlpha)
            frame.alpha.push_back(i % 5 == 4 ? 0 : 255);
    }
    return {frame};
}

// Precondition: `frames` is not empty, since `front()` is read. Only the size is set; every other
// option keeps its default.
Pictures::AnimationOptions optionsFor(const Frames &frames)
{
    Pictures::AnimationOptions options;
    options.width = frames.front().width;
    options.height = frames.front().height;
    return options;
}

// A refused frame or an empty result only logs the error. The calling test fails afterwards, when
// the decoder refuses the bytes or a frame count differs.
QByteArray encoded(AnimationFormat format, const Pictures::AnimationOptions &options, const Frames &frames)
{
    const auto encoder = Pictures::makeAnimationEncoder(format, options);
    for (const TestFrame &frame : frames) {
        // Each frame is added even after a refusal, as the encoder itself decides what follows a
        // refusal (see `wrongFrameRefused`).
        if (!encoder->addFrame(frame.view()))
            qWarning() << encoder->errorString();
    }
    const QByteArray bytes = encoder->finish();
    if (bytes.isEmpty())
        qWarning() << encoder->errorString();
    return bytes;
}

// The defaults give the default rate, loop count and, for WebP, lossless frames.
QByteArray encoded(AnimationFormat format, const Frames &frames)
{
    return encoded(format, optionsFor(frames), frames);
}

std::optional<DecodedAnimation> decoded(AnimationFormat format, const QByteArray &bytes)
{
    // Any format other than WebP is read as a GIF.
    return format == AnimationFormat::WebP ? decodeWebP(bytes) : decodeGif(bytes);
}

// The decoded pixels the frame should give exactly: red, green, blue,
// opacity.
std::vector<std::uint8_t> rgbaOf(const TestFrame &frame)
{
    // Four bytes per pixel. For example, colour 0x00123456 with no plane gives 0x56, 0x34, 0x12,
    // 255.
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < frame.colors.size(); ++i) {
        const auto c = std::uint32_t(frame.colors[i]);
        rgba.insert(rgba.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), frame.opacity(i)});
    }
    return rgba;
}

// The peak signal-to-noise ratio of the decoded colours against the frame's
// over the pixels that are opaque in the frame (infinite when equal), and
// the largest error of a channel.
struct Closeness {
    // Stays infinite when no opaque channel differs, including a frame with no opaque pixel at
    // all.
    double psnr = INFINITY;
    int worst = 0;
};

// Sums squared errors of red, green and blue over opaque pixels. A PSNR of 30 dB means a mean
// squared error of about 65 (255² / 65 ≈ 1000), that is, about 8 levels RMS.
Closeness closeness(const TestFrame &frame, const DecodedFrame &decodedFrame)
{
    const std::vector<std::uint8_t> expected = rgbaOf(frame);
    double squares = 0.0;
    std::size_t samples = 0;
    Closeness result;
    for (std::size_t i = 0; i < frame.colors.size(); ++i) {
        // Pixels below 128 are the ones the GIF maps to its transparent index, so their colour is
        // not compared.
        if (frame.opacity(i) < 128)
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            const int error = int(decodedFrame.rgba[4 * i + c]) - int(expected[4 * i + c]);
            squares += double(error * error);
            result.worst = std::max(result.worst, std::abs(error));
            ++samples;
        }
    }
    // Skipping the logarithm when nothing differs avoids dividing by zero.
    if (squares > 0.0)
        result.psnr = 10.0 * std::log10(255.0 * 255.0 * double(samples) / squares);
    return result;
}

} // namespace

// Lets a whole frame list be a data-row column.
Q_DECLARE_METATYPE(Frames)

class TestAnimation : public QObject
{
    Q_OBJECT

private slots:
    void frameDelay_data();
    void frameDelay();
    void delaysAndLoopCountReadBack_data();
    void delaysAndLoopCountReadBack();
    void losslessWebPFrames_data();
    void losslessWebPFrames();
    void repeatedWebPFramesShowForTheirTime();
    void lossyWebP();
    void gifFrames_data();
    void gifFrames();
    void gifFewColorsExact_data();
    void gifFewColorsExact();
    void oneFrame_data();
    void oneFrame();
    void sameFramesSameBytes_data();
    void sameFramesSameBytes();
    void gifFrameIndependentOfTheOnesBefore();
    void zeroFramesRefused_data();
    void zeroFramesRefused();
    void optionsOutOfRange_data();
    void optionsOutOfRange();
    void wrongFrameRefused_data();
    void wrongFrameRefused();
};

// Expected delays follow the rounding rules written beside each group.
void TestAnimation::frameDelay_data()
{
    QTest::addColumn<AnimationFormat>("format");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("delay");

    // round(1000 / fps) milliseconds, halves up
    const auto webp = [](const char *name, int fps, int delay) {
        QTest::newRow(name) << AnimationFormat::WebP << fps << delay;
    };
    webp("webp 1", 1, 1000);
    webp("webp 3 (333.3)", 3, 333);
    webp("webp 7 (142.86)", 7, 143);
    // 1000 / 16 = 62.5 is a half and rounds up to 63.
    webp("webp 16 (62.5 up)", 16, 63);
    webp("webp 25", 25, 40);
    webp("webp 30 (33.3)", 30, 33);
    webp("webp 40", 40, 25);
    webp("webp 48 (20.83)", 48, 21);
    webp("webp 64 (15.625)", 64, 16);
    webp("webp 80 (12.5 up)", 80, 13);
    webp("webp 96 (10.42)", 96, 10);
    // 96 and 100 fps both come to 10 ms.
    webp("webp 100", 100, 10);

    // round(100 / fps) hundredths, halves up
    const auto gif = [](const char *name, int fps, int delay) {
        QTest::newRow(name) << AnimationFormat::Gif << fps << delay;
    };
    gif("gif 1", 1, 100);
    gif("gif 3 (33.3)", 3, 33);
    gif("gif 7 (14.29)", 7, 14);
    gif("gif 8 (12.5 up)", 8, 13);
    gif("gif 25", 25, 4);
    gif("gif 30 (3.33)", 30, 3);
    // 100 / 40 = 2.5 rounds up to 3 hundredths.
    gif("gif 40 (2.5 up)", 40, 3);
    gif("gif 60 (1.67)", 60, 2);
    // The step from 2 to 1 hundredth lies between 66 fps (1.52) and 67 fps (1.49), on either side
    // of 1.5.
    gif("gif 66 (1.52)", 66, 2);
    gif("gif 67 (1.49)", 67, 1);
    gif("gif 100", 100, 1);
}

void TestAnimation::frameDelay()
{
    QFETCH(AnimationFormat, format);
    QFETCH(int, fps);
    QFETCH(int, delay);
    QCOMPARE(Pictures::frameDelay(format, fps), delay);
}

void TestAnimation::delaysAndLoopCountReadBack_data()
{
    QTest::addColumn<AnimationFormat>("format");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("loopCount");
    QTest::addColumn<int>("delay");

    // A loop count of 0 is the default. The delays in the rows below repeat the rounding checked
    // in `frameDelay`.
    QTest::newRow("webp default") << AnimationFormat::WebP << 25 << 0 << 40;
    QTest::newRow("webp 16 fps, once") << AnimationFormat::WebP << 16 << 1 << 63;
    QTest::newRow("webp 3 fps, 7 loops") << AnimationFormat::WebP << 3 << 7 << 333;
    // 65535 is the largest loop count accepted, as `optionsOutOfRange` shows.
    QTest::newRow("webp 100 fps, most loops") << AnimationFormat::WebP << 100 << 65535 << 10;
    QTest::newRow("gif default") << AnimationFormat::Gif << 25 << 0 << 4;
    QTest::newRow("gif 8 fps, once") << AnimationFormat::Gif << 8 << 1 << 13;
    QTest::newRow("gif 3 fps, 300 loops") << AnimationFormat::Gif << 3 << 300 << 33;
    QTest::newRow("gif 100 fps, most loops") << AnimationFormat::Gif << 100 << 65535 << 1;
}

void TestAnimation::delaysAndLoopCountReadBack()
{
    QFETCH(AnimationFormat, format);
    QFETCH(int, fps);
    QFETCH(int, loopCount);
    QFETCH(int, delay);

    // Four random opaque 16 × 9 frames, each different from the others, so one decoded frame per
    // input frame is expected.
    const Frames frames = randomFrames(3, 16, 9, 4, false);
    Pictures::AnimationOptions options = optionsFor(frames);
    options.fps = fps;
    options.loopCount = loopCount;
    const std::optional<DecodedAnimation> animation = decoded(format, encoded(format, options, frames));
    QVERIFY(animation);
    QCOMPARE(animation->width, 16);
    QCOMPARE(animation->height, 9);
    QCOMPARE(animation->loopCount, loopCount);
    QCOMPARE(animation->frames.size(), frames.size());
    // Every frame carries the same rounded delay.
    for (const DecodedFrame &frame : animation->frames)
        QCOMPARE(frame.delay, delay);
}

void TestAnimation::losslessWebPFrames_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::newRow("random, opaque") << randomFrames(11, 64, 48, 4, false);
    QTest::newRow("random, alpha") << randomFrames(12, 64, 48, 4, true);
    // 37 × 23 checks sizes that are odd in both directions.
    QTest::newRow("random, alpha, odd size") << randomFrames(13, 37, 23, 3, true);
    QTest::newRow("earth, opaque") << earthFrames(3, false);
    QTest::newRow("earth, alpha") << earthFrames(3, true);
}

void TestAnimation::losslessWebPFrames()
{
    // Every pixel as given, the colour under a transparent one included
    QFETCH(Frames, frames);
    // No quality is set, so the WebP frames are lossless and all four channels must match,
    // including colours under fully transparent pixels.
    const std::optional<DecodedAnimation> animation = decodeWebP(encoded(AnimationFormat::WebP, frames));
    QVERIFY(animation);
    QCOMPARE(animation->frames.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::vector<std::uint8_t> expected = rgbaOf(frames[f]);
        const std::vector<std::uint8_t> &actual = animation->frames[f].rgba;
        // Equal sizes make the `mismatch` below stay within `actual`.
        QCOMPARE(actual.size(), expected.size());
        // The offset divided by 4 gives the pixel, and its remainder gives the channel (0 red … 3
        // opacity).
        const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin());
        if (mismatch.first != expected.end()) {
            QFAIL(qPrintable(QStringLiteral("frame %1, pixel %2, channel %3: %4 instead of %5")
                                 .arg(f)
                                 .arg((mismatch.first - expected.begin()) / 4)
                                 .arg((mismatch.first - expected.begin()) % 4)
                                 .arg(*mismatch.second)
                                 .arg(*mismatch.first)));
        }
    }
}

void TestAnimation::repeatedWebPFramesShowForTheirTime()
{
    // The encoder may join a frame to an equal one before it; whatever it
    // stores, each frame of the input shows for exactly its own time
    const Frames distinct = randomFrames(21, 20, 10, 3, true);
    // Seven input frames built from three distinct ones, with runs of two and three equal frames.
    const Frames frames{distinct[0], distinct[0], distinct[1], distinct[2], distinct[2], distinct[2], distinct[0]};
    const std::optional<DecodedAnimation> animation = decodeWebP(encoded(AnimationFormat::WebP, frames));
    QVERIFY(animation);
    std::vector<std::size_t> shown;
    for (std::size_t f = 0; f < animation->frames.size(); ++f) {
        // At the default 25 fps each input frame lasts 40 ms, so a stored frame lasts a whole
        // number of ticks.
        QCOMPARE(animation->frames[f].delay % 40, 0);
        // A stored frame lasting 80 ms appears twice in `shown`, once per input tick it covers.
        shown.insert(shown.end(), std::size_t(animation->frames[f].delay / 40), f);
    }
    // The ticks must add up to the seven input frames.
    QCOMPARE(shown.size(), frames.size());
    // At each tick, the stored frame that shows must have that input frame's exact pixels.
    for (std::size_t tick = 0; tick < frames.size(); ++tick)
        QVERIFY2(animation->frames[shown[tick]].rgba == rgbaOf(frames[tick]), qPrintable(QString::number(tick)));
}

void TestAnimation::lossyWebP()
{
    // A quality makes the frames lossy: smaller than lossless, still close
    const Frames frames = earthFrames(3, true);
    Pictures::AnimationOptions options = optionsFor(frames);
    // Any quality switches the WebP frames to lossy.
    options.quality = 90;
    const QByteArray lossy = encoded(AnimationFormat::WebP, options, frames);
    const QByteArray lossless = encoded(AnimationFormat::WebP, frames);
    QVERIFY(!lossy.isEmpty());
    // The lossy file must be under half the lossless size.
    QVERIFY2(lossy.size() < lossless.size() / 2, qPrintable(QStringLiteral("%1 against %2").arg(lossy.size()).arg(lossless.size())));
    const std::optional<DecodedAnimation> animation = decodeWebP(lossy);
    QVERIFY(animation);
    QCOMPARE(animation->frames.size(), frames.size());
    bool changed = false;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Closeness close = closeness(frames[f], animation->frames[f]);
        QVERIFY2(close.psnr >= 30.0, qPrintable(QString::number(close.psnr)));
        // At least one opaque channel must differ; otherwise the frames were not encoded lossily.
        changed = changed || close.worst > 0;
    }
    QVERIFY(changed);
}

void TestAnimation::gifFrames_data()
{
    QTest::addColumn<Frames>("frames");
    // Earth frames hold far more than 256 colours, so the encoder must reduce them.
    QTest::newRow("earth, opaque") << earthFrames(6, false);
    QTest::newRow("earth, alpha") << earthFrames(6, true);
    // 256 colours plus a transparent index exceed 256 entries, so this frame also has to lose
    // colours.
    QTest::newRow("256 colours, alpha") << fewColorFrames(256, true);
}

void TestAnimation::gifFrames()
{
    // Each frame a full-canvas image, cleared before the next, at least
    // 30 dB from the frame given, transparent exactly where the opacity is
    // below 128
    QFETCH(Frames, frames);
    const std::optional<DecodedAnimation> animation = decodeGif(encoded(AnimationFormat::Gif, frames));
    QVERIFY(animation);
    QCOMPARE(animation->frames.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const TestFrame &frame = frames[f];
        const DecodedFrame &image = animation->frames[f];
        QCOMPARE(image.left, 0);
        QCOMPARE(image.top, 0);
        QCOMPARE(image.width, frame.width);
        QCOMPARE(image.height, frame.height);
        // Disposal to background: each frame is cleared before the next, so no frame depends on
        // the one before.
        QCOMPARE(image.disposal, DISPOSE_BACKGROUND);
        QVERIFY(image.colorCount <= 256);
        // A transparent index exists exactly when the frame has an alpha plane.
        QCOMPARE(image.transparentIndex >= 0, !frame.alpha.empty());
        for (std::size_t i = 0; i < frame.colors.size(); ++i) {
            // Opacities 127 and 128 from the edge table fall on either side of the threshold.
            QVERIFY2((image.indices[i] == image.transparentIndex) == (frame.opacity(i) < 128),
                     qPrintable(QStringLiteral("frame %1, pixel %2, opacity %3").arg(f).arg(i).arg(frame.opacity(i))));
        }
        const Closeness close = closeness(frame, image);
        QVERIFY2(close.psnr >= 30.0, qPrintable(QStringLiteral("frame %1: %2 dB").arg(f).arg(close.psnr)));
    }
}

void TestAnimation::gifFewColorsExact_data()
{
    // Counts at or below the limit: 255 colours with alpha plus the transparent index make 256
    // entries, and 256 colours without alpha fill the palette.
    QTest::addColumn<int>("colorCount");
    QTest::addColumn<bool>("withAlpha");
    QTest::newRow("1 colour") << 1 << false;
    QTest::newRow("2 colours, alpha") << 2 << true;
    QTest::newRow("200 colours") << 200 << false;
    QTest::newRow("255 colours, alpha") << 255 << true;
    QTest::newRow("256 colours") << 256 << false;
}

void TestAnimation::gifFewColorsExact()
{
    // A frame with no more colours than fit beside the transparent index
    // keeps every colour exactly
    QFETCH(int, colorCount);
    QFETCH(bool, withAlpha);
    const Frames frames = fewColorFrames(colorCount, withAlpha);
    const std::optional<DecodedAnimation> animation = decodeGif(encoded(AnimationFormat::Gif, frames));
    QVERIFY(animation);
    QCOMPARE(animation->frames.size(), std::size_t(1));
    const Closeness close = closeness(frames[0], animation->frames[0]);
    // A worst channel error of zero means every opaque colour came through exactly.
    QCOMPARE(close.worst, 0);
}

void TestAnimation::oneFrame_data()
{
    QTest::addColumn<AnimationFormat>("format");
    QTest::newRow("webp") << AnimationFormat::WebP;
    QTest::newRow("gif") << AnimationFormat::Gif;
}

void TestAnimation::oneFrame()
{
    QFETCH(AnimationFormat, format);
    // 50 colours, opacities only 0 or 255, so both formats can keep this frame exactly.
    const Frames frames = fewColorFrames(50, true);
    const std::optional<DecodedAnimation> animation = decoded(format, encoded(format, frames));
    QVERIFY(animation);
    QCOMPARE(animation->frames.size(), std::size_t(1));

    // Few colours, fully opaque or fully transparent: both formats keep
    // every opaque pixel's colour, and which pixels are transparent
    QCOMPARE(closeness(frames[0], animation->frames[0]).worst, 0);
    // The opacity is compared for every pixel, transparent ones included.
    for (std::size_t i = 0; i < frames[0].colors.size(); ++i)
        QCOMPARE(animation->frames[0].rgba[4 * i + 3], frames[0].opacity(i));
}

void TestAnimation::sameFramesSameBytes_data()
{
    QTest::addColumn<AnimationFormat>("format");
    QTest::addColumn<Frames>("frames");
    // The same frames, encoded twice in one run.
    QTest::newRow("webp") << AnimationFormat::WebP << earthFrames(4, true);
    QTest::newRow("gif") << AnimationFormat::Gif << earthFrames(4, true);
}

void TestAnimation::sameFramesSameBytes()
{
    QFETCH(AnimationFormat, format);
    QFETCH(Frames, frames);
    const QByteArray first = encoded(format, frames);
    QVERIFY(!first.isEmpty());
    // A second encoding must give byte-for-byte the same file.
    QCOMPARE(encoded(format, frames), first);
}

void TestAnimation::gifFrameIndependentOfTheOnesBefore()
{
    // A frame's palette and indices are its own: the same after other
    // frames as at the start
    const Frames earth = earthFrames(2, false);
    // `earth[1]` is encoded once after `earth[0]` and once on its own.
    const Frames after = {earth[0], earth[1]};
    const Frames alone = {earth[1]};
    const std::optional<DecodedAnimation> both = decodeGif(encoded(AnimationFormat::Gif, after));
    const std::optional<DecodedAnimation> single = decodeGif(encoded(AnimationFormat::Gif, alone));
    QVERIFY(both && single);
    // Equal indices mean the palette was chosen from this frame alone and not carried over from
    // the frame before.
    QVERIFY(both->frames[1].indices == single->frames[0].indices);
    QVERIFY(both->frames[1].rgba == single->frames[0].rgba);
}

void TestAnimation::zeroFramesRefused_data()
{
    // The same two rows, WebP and GIF.
    oneFrame_data();
}

void TestAnimation::zeroFramesRefused()
{
    QFETCH(AnimationFormat, format);
    Pictures::AnimationOptions options;
    options.width = 8;
    options.height = 8;
    const auto encoder = Pictures::makeAnimationEncoder(format, options);
    // `finish` with no frame added gives no bytes, and the reason is kept.
    QVERIFY(encoder->finish().isEmpty());
    QCOMPARE(encoder->errorString(), QStringLiteral("an animation needs at least one frame"));
}

void TestAnimation::optionsOutOfRange_data()
{
    QTest::addColumn<AnimationFormat>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("loopCount");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("error");

    const AnimationFormat webp = AnimationFormat::WebP;
    const AnimationFormat gif = AnimationFormat::Gif;
    // Limits: width and height 1 to 65535 for GIF but 1 to 16383 for WebP, rate 1 to 100, loops 0
    // to 65535, quality 0 to 100. A quality of −1 in a row means it is left unset.
    QTest::newRow("no width") << gif << 0 << 8 << 25 << 0 << -1 << "the frame width 0 is not in 1 ... 65535";
    QTest::newRow("webp too wide") << webp << 16384 << 8 << 25 << 0 << -1 << "the frame width 16384 is not in 1 ... 16383";
    QTest::newRow("gif too high") << gif << 8 << 65536 << 25 << 0 << -1 << "the frame height 65536 is not in 1 ... 65535";
    QTest::newRow("fps 0") << webp << 8 << 8 << 0 << 0 << -1 << "the frame rate 0 is not in 1 ... 100";
    QTest::newRow("fps 101") << gif << 8 << 8 << 101 << 0 << -1 << "the frame rate 101 is not in 1 ... 100";
    QTest::newRow("loop -1") << webp << 8 << 8 << 25 << -1 << -1 << "the loop count -1 is not in 0 ... 65535";
    QTest::newRow("loop 65536") << gif << 8 << 8 << 25 << 65536 << -1 << "the loop count 65536 is not in 0 ... 65535";
    QTest::newRow("quality 101") << webp << 8 << 8 << 25 << 0 << 101 << "the quality 101 is not in 0 ... 100";
    QTest::newRow("gif quality") << gif << 8 << 8 << 25 << 0 << 50 << "GIF has no quality setting";
}

void TestAnimation::optionsOutOfRange()
{
    // Refused before any frame, and every call after says the same
    QFETCH(AnimationFormat, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, fps);
    QFETCH(int, loopCount);
    QFETCH(int, quality);
    QFETCH(QString, error);

    Pictures::AnimationOptions options;
    options.width = width;
    options.height = height;
    options.fps = fps;
    options.loopCount = loopCount;
    // Leaving the quality unset keeps the GIF rows from being refused for a quality they never
    // asked for.
    if (quality >= 0)
        options.quality = quality;
    const auto encoder = Pictures::makeAnimationEncoder(format, options);
    // The error is already there when the encoder is made, before any frame.
    QCOMPARE(encoder->errorString(), error);
    // At least one pixel wide, so the frame has pixels even in the zero-width row. It matches the
    // requested width and is one row high.
    const TestFrame frame(std::max(width, 1), 1);
    QVERIFY(!encoder->addFrame(frame.view()));
    QVERIFY(encoder->finish().isEmpty());
    // The first error stays: neither the refused frame nor `finish` replaces it.
    QCOMPARE(encoder->errorString(), error);
}

void TestAnimation::wrongFrameRefused_data()
{
    oneFrame_data();
}

void TestAnimation::wrongFrameRefused()
{
    // A frame of another size stops the animation; so does a frame after
    // the end
    QFETCH(AnimationFormat, format);
    const Frames frames = randomFrames(8, 10, 6, 1, false);
    // Same seed, transposed size: both frames have 60 pixels, so only the shape differs.
    const Frames other = randomFrames(8, 6, 10, 1, false);

    const auto wrongSize = Pictures::makeAnimationEncoder(format, optionsFor(frames));
    QVERIFY(wrongSize->addFrame(frames[0].view()));
    QVERIFY(!wrongSize->addFrame(other[0].view()));
    // The message gives the frame's size first, then the animation's.
    QCOMPARE(wrongSize->errorString(), QStringLiteral("a frame of 6 x 10 pixels in an animation of 10 x 6"));
    // After a refusal, even a frame of the right size is refused, and nothing can be finished.
    QVERIFY(!wrongSize->addFrame(frames[0].view()));
    QVERIFY(wrongSize->finish().isEmpty());

    const auto noPixels = Pictures::makeAnimationEncoder(format, optionsFor(frames));
    // The right size, but a null colour pointer.
    QVERIFY(!noPixels->addFrame(Pictures::FrameView{10, 6, nullptr, nullptr}));
    QCOMPARE(noPixels->errorString(), QStringLiteral("a frame without pixels"));

    const auto afterEnd = Pictures::makeAnimationEncoder(format, optionsFor(frames));
    QVERIFY(afterEnd->addFrame(frames[0].view()));
    // The first `finish` succeeds.
    QVERIFY(!afterEnd->finish().isEmpty());
    // A frame after the end is refused, and a second `finish` gives no bytes.
    QVERIFY(!afterEnd->addFrame(frames[0].view()));
    QCOMPARE(afterEnd->errorString(), QStringLiteral("the animation is already finished"));
    QVERIFY(afterEnd->finish().isEmpty());
}

// Runs without an application object.
QTEST_APPLESS_MAIN(TestAnimation)
#include "tst_animation.moc"
