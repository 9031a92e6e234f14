// The pass's own tracing of the sphere against traceRay, the kernel's way,
// for every pixel of every projection the window's controls can set; which
// projections and scenes the shortcuts are taken for; and the tables of
// colour quotients and texture columns.
#include "passfixture.h"

#include "support/floatbits.h"
#include "render/colourbytes.h"
#include "render/renderpass.h"
#include "render/sliderscale.h"
#include "render/spheregeometry.h"
#include "render/texturecolumns.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using namespace Pixels;
using namespace Render;

Q_DECLARE_METATYPE(Render::Projection)

namespace {

void setPassSphere()
{
    Graphics::Objects[0] = Graphics::SceneObject{};
    Graphics::Objects[0].center.z = 1.0f;
    Graphics::Objects[0].scale = Graphics::MakeVector(1.0f, 1.0f, 1.0f);
    Graphics::Objects[0].radius = 1.0f;
    Graphics::Objects[0].color = Graphics::MakeColor(1.0f, 1.0f, 1.0f);
}

float nextFloat(float value, int steps)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) + std::uint32_t(steps));
}

QString hexBits(float value)
{
    return QStringLiteral("0x%1").arg(bitsOf(value), 8, 16, QLatin1Char('0'));
}

// The first pixel where the view's tracing and traceRay disagree, or empty.
QString firstDifference(const Projection &projection)
{
    const SphereView view(projection);
    std::vector<PixelGeometry> column(ImageSize);
    int hits = 0;
    for (int x = 0; x < ImageSize; ++x) {
        view.traceColumn(x, column.data());
        for (int y = 0; y < ImageSize; ++y) {
            const PixelGeometry &traced = column[std::size_t(y)];
            SurfaceHit hit;
            bool traceHits = false;
            try {
                traceHits = traceRay(float(x), float(y), projection, &hit);
            } catch (const Graphics::Fault &fault) {
                return QStringLiteral("pixel (%1, %2): traceRay faults: %3").arg(x).arg(y).arg(QString::fromLatin1(fault.what()));
            }
            // Written out only for a failure: the test asks 13 million rays
            const auto where = [x, y] { return QStringLiteral("pixel (%1, %2): ").arg(x).arg(y); };
            if (traceHits != (traced.texel != MissedTexel))
                return where() + QStringLiteral("traceRay %1, the view %2").arg(traceHits ? "hits" : "misses", traceHits ? "misses" : "hits");
            if (!traceHits)
                continue;
            ++hits;
            if (bitsOf(hit.normal.x) != bitsOf(traced.nx) || bitsOf(hit.normal.y) != bitsOf(traced.ny)
                || bitsOf(hit.normal.z) != bitsOf(traced.nz))
                return where() + QStringLiteral("normal (%1, %2, %3), the view's (%4, %5, %6)")
                                   .arg(hexBits(hit.normal.x), hexBits(hit.normal.y), hexBits(hit.normal.z),
                                        hexBits(traced.nx), hexBits(traced.ny), hexBits(traced.nz));
            // The texel Point reads at (u, v)
            const int column = pixelIndex(hit.u);
            const int row = pixelIndex(hit.v);
            const std::int32_t texel = column < 0 || row < 0 ? -1 : row * ImageSize + column;
            if (texel != traced.texel)
                return where() + QStringLiteral("texel %1, the view's %2").arg(texel).arg(traced.texel);
        }
    }
    if (hits == 0)
        return QStringLiteral("no ray meets the sphere");
    return {};
}

} // namespace

class TestSphereGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyPixelAsTraceRay_data();
    void everyPixelAsTraceRay();
    void projectionsTheControlsSet_data();
    void projectionsTheControlsSet();
    void onlyThePassSphere_data();
    void onlyThePassSphere();
    void channelQuotientsAsColorFromLong();
    void textureColumnSteps();
};

void TestSphereGeometry::initTestCase()
{
    // The data functions ask findzoom, which intersects entry 0
    setPassSphere();
}

void TestSphereGeometry::init()
{
    setPassSphere();
}

void TestSphereGeometry::everyPixelAsTraceRay_data()
{
    // The orthographic view; every lens factor of the focal-length slider
    // with its own zoom; and each with zoom 0, as a pass started
    // orthographically casts after a switch to the lens view
    QTest::addColumn<Projection>("projection");
    QTest::newRow("orthographic") << Projection{};
    for (std::int16_t v = Sliders::FocalLength.minimum; v <= Sliders::FocalLength.maximum; ++v) {
        const float f = lensFactorFor(v);
        QTest::addRow("lens position %d (f = %g)", int(v), double(f)) << Projection{true, f, findzoom(f)};
        QTest::addRow("lens position %d (f = %g), zoom 0", int(v), double(f)) << Projection{true, f, 0.0f};
    }
}

void TestSphereGeometry::everyPixelAsTraceRay()
{
    // Hit or miss, the normal's bits and the texel Point reads, for all
    // 65,536 rays; traceRay never faults on these
    QFETCH(Projection, projection);
    const QString difference = firstDifference(projection);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSphereGeometry::projectionsTheControlsSet_data()
{
    QTest::addColumn<Projection>("projection");
    QTest::addColumn<bool>("fromControls");
    const float f = lensFactorFor(72);
    const float zoom = findzoom(f);
    QTest::newRow("orthographic") << Projection{} << true;
    QTest::newRow("orthographic, any lens values") << Projection{false, 1.2345f, 0.3f} << true;
    QTest::newRow("lens 1 with its zoom") << Projection{true, f, zoom} << true;
    QTest::newRow("lens 1, zoom 0") << Projection{true, f, 0.0f} << true;
    QTest::newRow("smallest lens factor") << Projection{true, lensFactorFor(0), findzoom(lensFactorFor(0))} << true;
    QTest::newRow("largest lens factor") << Projection{true, lensFactorFor(100), 0.0f} << true;
    QTest::newRow("lens 1, zoom one step off") << Projection{true, f, nextFloat(zoom, 1)} << false;
    QTest::newRow("lens 1, zoom -0") << Projection{true, f, -0.0f} << false;
    QTest::newRow("lens 1, another lens factor's zoom") << Projection{true, f, findzoom(lensFactorFor(73))} << false;
    QTest::newRow("a lens factor off the slider") << Projection{true, 1.2345f, 0.0f} << false;
    QTest::newRow("one step above a slider value") << Projection{true, nextFloat(f, 1), 0.0f} << false;
    QTest::newRow("beyond the largest") << Projection{true, 61.0f, 0.0f} << false;
    QTest::newRow("zero") << Projection{true, 0.0f, 0.0f} << false;
    QTest::newRow("NaN") << Projection{true, std::numeric_limits<float>::quiet_NaN(), 0.0f} << false;
}

void TestSphereGeometry::projectionsTheControlsSet()
{
    QFETCH(Projection, projection);
    QFETCH(bool, fromControls);
    SliderLenses lenses;
    QCOMPARE(lenses.fromControls(projection), fromControls);
}

void TestSphereGeometry::onlyThePassSphere_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("passSphere");
    // Fields: 0-2 the centre, 3-5 the weights, 6 the radius, 7 the colour
    QTest::newRow("as a pass sets it") << -1 << 0.0f << true;
    QTest::newRow("colour, which no ray reads") << 7 << 0.5f << true;
    QTest::newRow("centre x") << 0 << 0.5f << false;
    QTest::newRow("centre x -0") << 0 << -0.0f << false;
    QTest::newRow("centre y") << 1 << -0.25f << false;
    QTest::newRow("centre z") << 2 << 2.0f << false;
    QTest::newRow("weight x") << 3 << 4.0f << false;
    QTest::newRow("weight y") << 4 << 0.5f << false;
    QTest::newRow("weight z") << 5 << 2.0f << false;
    QTest::newRow("radius") << 6 << 0.75f << false;
}

void TestSphereGeometry::onlyThePassSphere()
{
    QFETCH(int, field);
    QFETCH(float, value);
    QFETCH(bool, passSphere);
    Graphics::SceneObject &sphere = Graphics::Objects[0];
    float *fields[] = {&sphere.center.x, &sphere.center.y, &sphere.center.z, &sphere.scale.x,
                       &sphere.scale.y,  &sphere.scale.z,  &sphere.radius,   &sphere.color.r};
    if (field >= 0)
        *fields[field] = value;
    QCOMPARE(sceneIsPassSphere(), passSphere);
}

void TestSphereGeometry::channelQuotientsAsColorFromLong()
{
    // Every byte, in each of the three places of a colour long (green and
    // blue go through an exact shift first), and with bits 24-31 set
    for (std::int32_t b = 0; b < 256; ++b) {
        const float quotient = ChannelQuotients[std::size_t(b)];
        COMPARE_BITS(Graphics::ColorFromLong(b).r, quotient);
        COMPARE_BITS(Graphics::ColorFromLong(b << 8).g, quotient);
        COMPARE_BITS(Graphics::ColorFromLong(b << 16).b, quotient);
        COMPARE_BITS(Graphics::ColorFromLong(static_cast<std::int32_t>(0xFF000000u | std::uint32_t(b) << 16)).b, quotient);
    }
}

void TestSphereGeometry::textureColumnSteps()
{
    // Each step is where the column the kernel's way turns from k - 1 to k
    // (the exhaustive test checks every float in between)
    const TextureColumns &columns = textureColumns();
    QVERIFY(columns.usable());
    for (int k = 1; k <= 255; ++k) {
        const float step = columns.step(k);
        QCOMPARE(textureColumnByArcSin(step), k);
        QCOMPARE(textureColumnByArcSin(std::nextafter(step, -1.0f)), k - 1);
        QCOMPARE(columns.column(step), k);
        QCOMPARE(columns.column(std::nextafter(step, -1.0f)), k - 1);
    }
    // Outside (-1, 1) the column faults, as ArcSin does
    QVERIFY_THROWS_EXCEPTION(Graphics::Fault, columns.column(1.0f));
    QVERIFY_THROWS_EXCEPTION(Graphics::Fault, columns.column(std::numeric_limits<float>::quiet_NaN()));
}

QTEST_APPLESS_MAIN(TestSphereGeometry)
#include "tst_spheregeometry.moc"
