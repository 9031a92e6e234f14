// The frame pass against the window's pass at its own size, the plane
// coordinates of other sizes, and the bytes on one thread and on four.
#include "support/floatbits.h"
#include "passfixture.h"
#include "render/context.h"
#include "render/framepass.h"
#include "render/nightside.h"
#include "render/sliderscale.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Render;

namespace {

// An S x S texture box whose texel (i, j) tells where it was read.
Pixels::Picture coordinateBox(int side)
{
    Pixels::Picture box(side, side, 0);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i)
            box.setPixel(i, j, PassFixture::coordinateTexel(i & 0xFF, j & 0xFF) ^ ((i >> 8) << 16));
    }
    return box;
}

// A night box unlike any texture box: bright where the coordinate box is
// dark, so that a night texel read in the wrong place shows.
Pixels::Picture nightBoxOf(int side)
{
    Pixels::Picture box(side, side, 0);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i)
            box.setPixel(i, j, ~PassFixture::coordinateTexel(j & 0xFF, i & 0xFF) & 0xFFFFFF);
    }
    return box;
}

Settings settingsOf(int power, int gamma, int phong, int latitude, int longitude, int focalLength)
{
    SliderPositions positions;
    positions.power = std::int16_t(power);
    positions.gamma = std::int16_t(gamma);
    positions.phong = std::int16_t(phong);
    positions.latitude = std::int16_t(latitude);
    positions.longitude = std::int16_t(longitude);
    positions.focalLength = std::int16_t(focalLength);
    return settingsFor(positions);
}

} // namespace

Q_DECLARE_METATYPE(Render::Settings)

class TestFramePass : public QObject
{
    Q_OBJECT

private slots:
    void centredCoordinates_data();
    void centredCoordinates();
    void windowSizeIsTheWindowPass_data();
    void windowSizeIsTheWindowPass();
    void threadsGiveTheSameBytes_data();
    void threadsGiveTheSameBytes();
    void grazingRaysAtOddSizes_data();
    void grazingRaysAtOddSizes();
};

void TestFramePass::centredCoordinates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("side");
    QTest::addColumn<float>("coordinate");
    QTest::newRow("square, first") << 0 << 256 << 256 << 0.0f;
    QTest::newRow("square, last") << 255 << 256 << 256 << 255.0f;
    QTest::newRow("301 wide over 200, first") << 0 << 301 << 200 << -50.5f;
    QTest::newRow("301 wide over 200, centre") << 150 << 301 << 200 << 99.5f;
    QTest::newRow("300 wide over 200, first") << 0 << 300 << 200 << -50.0f;
    QTest::newRow("8192 over 16, last") << 8191 << 8192 << 16 << 4103.0f;
}

void TestFramePass::centredCoordinates()
{
    QFETCH(int, index);
    QFETCH(int, length);
    QFETCH(int, side);
    QFETCH(float, coordinate);
    COMPARE_BITS(centredCoordinate(index, length, side), coordinate);
}

void TestFramePass::windowSizeIsTheWindowPass_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("lens");
    QTest::addColumn<bool>("night");
    QTest::newRow("start-up") << settingsOf(100, 100, 100, 0, 0, 72) << false << false;
    QTest::newRow("lens 1") << settingsOf(100, 100, 100, 0, 0, 72) << true << false;
    QTest::newRow("bright, side light") << settingsOf(250, 37, 2500, 35, -50, 72) << false << false;
    QTest::newRow("wide lens, back light") << settingsOf(87, 500, 0, 180, 91, 100) << true << false;
    QTest::newRow("night, side light") << settingsOf(100, 100, 100, 35, -50, 72) << false << true;
    QTest::newRow("night, lens, light from behind") << settingsOf(150, 240, 300, -120, 40, 80) << true << true;
}

// At 256 x 256 with one ray a pixel, the frame pass draws the window's pass's
// image, and with a night box the night side as it is laid over that image:
// every ray and every colour the same.
void TestFramePass::windowSizeIsTheWindowPass()
{
    QFETCH(Settings, settings);
    QFETCH(bool, lens);
    QFETCH(bool, night);
    const std::unique_ptr<HeadlessHost> host = PassFixture::makeHost();
    host->lens = lens;
    host->imageBox.fill(0);
    QCOMPARE(renderPassThroughKernel(settings, *host), PassResult::Finished);
    const Pixels::Picture nightBox = nightBoxOf(256);
    if (night) {
        Context context;
        layNightSide(settings, projectionFor(lens, settings.lensfactor), context, Pixels::rasterOf(nightBox),
                     host->imageBox);
    }

    const Frame frame =
        renderFrame(settings, lens, coordinateBox(256), FrameOptions{}, night ? &nightBox : nullptr);
    QVERIFY(frame.alpha.empty());
    QVERIFY(std::memcmp(frame.image.data(), host->imageBox.data(), 256 * 256 * sizeof(std::int32_t)) == 0);
}

void TestFramePass::threadsGiveTheSameBytes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("antialias");
    QTest::addColumn<bool>("lens");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("night");
    QTest::newRow("512 square, orthographic") << 512 << 512 << 1 << false << false << false;
    QTest::newRow("wide, odd, lens") << 601 << 513 << 1 << true << false << false;
    QTest::newRow("tall, antialiased, transparent") << 512 << 515 << 2 << false << true << false;
    QTest::newRow("antialiased, night side") << 513 << 512 << 2 << true << false << true;
}

// The threads share out the columns; no pixel depends on which thread, or
// how many, draw it.
void TestFramePass::threadsGiveTheSameBytes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, antialias);
    QFETCH(bool, lens);
    QFETCH(bool, transparent);
    QFETCH(bool, night);
    FrameOptions options;
    options.width = width;
    options.height = height;
    options.antialias = antialias;
    options.transparent = transparent;
    options.background = transparent ? 0 : 0x203040;
    const Settings settings = settingsOf(150, 240, 300, -120, 40, 80);
    const Pixels::Picture box = coordinateBox(options.side());
    const Pixels::Picture nightBox = nightBoxOf(options.side());
    const Pixels::Picture *nightSide = night ? &nightBox : nullptr;

    options.threads = 1;
    QCOMPARE(frameThreads(options), 1);
    const Frame one = renderFrame(settings, lens, box, options, nightSide);
    options.threads = 4;
    QCOMPARE(frameThreads(options), 4);
    const Frame four = renderFrame(settings, lens, box, options, nightSide);
    QVERIFY(one.image == four.image);
    QVERIFY(one.alpha == four.alpha);
    QCOMPARE(one.alpha.size(), transparent ? std::size_t(width) * std::size_t(height) : std::size_t(0));
}

void TestFramePass::grazingRaysAtOddSizes_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("lens");
    QTest::addColumn<int>("focalLength");
    QTest::newRow("17 orthographic") << 17 << false << 72;
    QTest::newRow("101 orthographic") << 101 << false << 72;
    QTest::newRow("17 shortest lens") << 17 << true << int(Sliders::FocalLength.minimum);
    QTest::newRow("17 longest lens") << 17 << true << int(Sliders::FocalLength.maximum);
}

// The middle row's end rays graze the sphere at x = -1 and 1, where ArcSin
// would divide by zero: they hit, with u from ArcSin's limit atan(+-inf).
// With a lens no ray grazes exactly; the pass ends without a fault there too.
void TestFramePass::grazingRaysAtOddSizes()
{
    QFETCH(int, side);
    QFETCH(bool, lens);
    QFETCH(int, focalLength);
    FrameOptions options;
    options.width = side;
    options.height = side;
    options.transparent = true;
    const Frame frame = renderFrame(settingsOf(100, 100, 100, 0, 0, focalLength), lens, coordinateBox(side), options);
    const std::size_t middle = std::size_t(side / 2) * std::size_t(side);
    QCOMPARE(frame.alpha.size(), std::size_t(side) * std::size_t(side));
    if (!lens) {
        QCOMPARE(int(frame.alpha[middle]), 255);
        QCOMPARE(int(frame.alpha[middle + std::size_t(side - 1)]), 255);
    }

    const double half = double(side - 1) / 2.0;
    const double limit = std::atan(std::numeric_limits<double>::infinity());
    for (const double x : {-1.0, 1.0}) {
        SurfaceHit hit;
        QVERIFY(traceRayAt(x, 0.0, Projection{}, half, &hit));
        COMPARE_BITS(hit.u, float((2.0 * std::copysign(limit, x) / ProgramPi + 1.0) * half));
    }
}

QTEST_APPLESS_MAIN(TestFramePass)
#include "tst_framepass.moc"
