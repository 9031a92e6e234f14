// The lens calibration, the choice of crossing, and what lens mode draws.
#include "passfixture.h"

#include "support/floatbits.h"
#include "render/sliderscale.h"
#include "render/context.h"
#include "render/renderpass.h"

#include <QTest>

#include <bit>
#include <cmath>

using namespace Pixels;
using namespace Render;
using PassFixture::insideDisc;
using PassFixture::makeHost;

Q_DECLARE_METATYPE(Graphics::SceneObject)

namespace {

void setUnitSphere()
{
    Graphics::Objects[0] = Graphics::SceneObject{};
    Graphics::Objects[0].center.z = 1.0f;
    Graphics::Objects[0].scale = Graphics::MakeVector(1.0f, 1.0f, 1.0f);
    Graphics::Objects[0].radius = 1.0f;
}

// Whether the edge ray from (0, 0, -f) along (zoom, 0, f) meets the sphere
// ahead of its origin.
bool edgeRayHits(float zoom, float f)
{
    const Graphics::Ray ray = {Graphics::MakeVector(0.0f, 0.0f, -f), Graphics::MakeVector(zoom, 0.0f, f)};
    const Graphics::HitPair hit = Graphics::Intersect(0, ray);
    return hit.t1 > 0.0f || hit.t2 > 0.0f;
}

float nextFloat(float value, int steps)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) + std::uint32_t(steps));
}

} // namespace

class TestLens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findzoomGrazesTheSphere_data();
    void findzoomGrazesTheSphere();
    void calibratedOnTheSphereThePassSetsUp_data();
    void calibratedOnTheSphereThePassSetsUp();
    void nearerCrossing_data();
    void nearerCrossing();
    void lensDiscMatchesOrthographicDisc_data();
    void lensDiscMatchesOrthographicDisc();
    void lensPixels_data();
    void lensPixels();

private:
    // What this test's passes keep between them.
    Context context;
};

void TestLens::init()
{
    setUnitSphere();
}

void TestLens::findzoomGrazesTheSphere_data()
{
    // The grazing zoom is sqrt(f / (f + 2)). The bisection ends on the float32
    // boundary between edge rays that hit and edge rays that miss, which the
    // rounding of the intersection moves off the exact value: by a fraction
    // of a step for small f, by 4.6e-5 for f = 60, where C (about 3600) is
    // held to float32's 2.4e-4. The bit patterns were worked out by an
    // independent double-precision model.
    QTest::addColumn<float>("f");
    QTest::addColumn<float>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("f = 1, start-up") << 1.0f << std::bit_cast<float>(0x3f13cd3au) << 1e-7;
    QTest::newRow("f = 2") << 2.0f << std::bit_cast<float>(0x3f3504f6u) << 2e-7;
    QTest::newRow("f = 0.0001") << lensFactorFor(0) << std::bit_cast<float>(0x3be7b2eeu) << 1e-9;
    QTest::newRow("f = 60") << 60.0f << std::bit_cast<float>(0x3f7bd34au) << 5e-5;
}

void TestLens::findzoomGrazesTheSphere()
{
    QFETCH(float, f);
    QFETCH(float, expected);
    QFETCH(double, tolerance);
    const float zoom = findzoom(f);
    COMPARE_BITS(zoom, expected);

    const double grazing = std::sqrt(double(f) / (double(f) + 2.0));
    QVERIFY2(std::abs(double(zoom) - grazing) <= tolerance,
             qPrintable(QStringLiteral("zoom %1, grazing %2").arg(double(zoom), 0, 'g', 9).arg(grazing, 0, 'g', 9)));

    // The result sits on the boundary: one float below hits, one above misses
    QVERIFY(edgeRayHits(nextFloat(zoom, -1), f));
    QVERIFY(!edgeRayHits(nextFloat(zoom, 1), f));

    // The same f always gives the same zoom
    COMPARE_BITS(findzoom(f), zoom);
}

void TestLens::calibratedOnTheSphereThePassSetsUp_data()
{
    // What entry 0 holds before a lens pass: the pass makes it the unit
    // sphere before it calibrates the lens, so the image never depends on it.
    // Only the centre's x and y are left alone by the pass, and stay 0.
    QTest::addColumn<Graphics::SceneObject>("before");
    QTest::newRow("all zero, as at start") << Graphics::SceneObject{};
    Graphics::SceneObject other{};
    other.center.z = 3.0f;
    other.scale = Graphics::MakeVector(2.0f, 0.5f, 2.0f);
    other.radius = 0.5f;
    QTest::newRow("another quadric") << other;
}

void TestLens::calibratedOnTheSphereThePassSetsUp()
{
    QFETCH(Graphics::SceneObject, before);
    Render::Settings settings;
    auto expected = makeHost();
    expected->lens = true;
    renderPass(settings, *expected, context);

    Graphics::Objects[0] = before;
    auto host = makeHost();
    host->lens = true;
    renderPass(settings, *host, context);
    QVERIFY(host->imageBox == expected->imageBox);
}

void TestLens::nearerCrossing_data()
{
    QTest::addColumn<float>("t1");
    QTest::addColumn<float>("t2");
    QTest::addColumn<float>("expected");
    QTest::newRow("both ahead: the nearer") << 3.0f << 1.0f << 1.0f;
    QTest::newRow("both ahead, t2 the farther") << 1.0f << 3.0f << 1.0f;
    QTest::newRow("origin inside: the one ahead") << 1.0f << -1.0f << 1.0f;
    QTest::newRow("t1 behind: t2") << -2.0f << 0.5f << 0.5f;
    QTest::newRow("grazing double root: t1") << 2.0f << 2.0f << 2.0f;
    QTest::newRow("t2 at the origin is not behind it") << 1.0f << 0.0f << 0.0f;
}

void TestLens::nearerCrossing()
{
    QFETCH(float, t1);
    QFETCH(float, t2);
    QFETCH(float, expected);
    COMPARE_BITS(Render::nearerCrossing(Graphics::HitPair{t1, t2}), expected);
}

void TestLens::lensDiscMatchesOrthographicDisc_data()
{
    // With the zoom from findzoom the sphere spans the image across: the lit
    // pixels are the orthographic disc's, so the border stays black while its
    // neighbours at mid-width and mid-height are lit
    QTest::addColumn<int>("focalLength");
    QTest::newRow("0.0001") << 0;
    QTest::newRow("0.1") << 54;
    QTest::newRow("1, start-up") << 72;
    QTest::newRow("9.5") << 89;
    QTest::newRow("60") << 100;
}

void TestLens::lensDiscMatchesOrthographicDisc()
{
    Render::Settings settings;
    QFETCH(int, focalLength);
    auto host = makeHost();
    host->textureBox.fill(0x00FFFFFF);
    host->lens = true;
    settings.lensfactor = lensFactorFor(static_cast<std::int16_t>(focalLength));
    renderPass(settings, *host, context);
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            QVERIFY2((host->imageBox.pixel(x, y) != 0) == insideDisc(x, y),
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestLens::lensPixels_data()
{
    // Lens factor 1 at the start-up settings with the coordinate texture; the
    // rays start at (0, 0, -1) and run along (a zoom, b zoom, 1), so the rim
    // is seen from nearby: u and v cover a narrower range than orthographically.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");
    // s = 0.999995, texel (127, 127)
    QTest::newRow("near the centre") << 127 << 127 << 0x00807F7F;
    // P = (-0.808714, -0.003196, 0.411807), s = 0.588193, u = 51.04: texel (51, 127)
    QTest::newRow("left edge") << 1 << 127 << 0x004B4B1E;
    // u = 203.96, v = 127.91: texel (204, 128)
    QTest::newRow("right edge") << 254 << 128 << 0x004B4B78;
    // v = 24.39: texel (128, 24)
    QTest::newRow("top edge") << 128 << 1 << 0x004B0E4B;
    // P = (0.452974, 0.640412, 0.379768), s = 0.620232: texel (166, 209)
    QTest::newRow("lower right") << 200 << 230 << 0x004F8267;
    QTest::newRow("border") << 0 << 127 << 0;
}

void TestLens::lensPixels()
{
    Render::Settings settings;
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);
    auto host = makeHost();
    host->lens = true;
    renderPass(settings, *host, context);
    QCOMPARE(host->imageBox.pixel(x, y), expected);
}

QTEST_APPLESS_MAIN(TestLens)
#include "tst_lens.moc"
