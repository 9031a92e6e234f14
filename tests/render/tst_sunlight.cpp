// The Sun's light in the pass's frame, checked by hand-worked directions and
// by whole passes over a white globe, and the night side's blend.
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/renderpass.h"
#include "render/sunlight.h"
#include "render/sunposition.h"

#include "support/floatbits.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using Render::GlobePoint;
using Render::GlobeView;

namespace {

// Settings that make a white globe's brightest pixels stand out: Phong 50
// and gamma 0.01, so a pixel's byte is 255 cos^5000 of the angle between its
// normal and the light (a pixel's width off the light already costs 40).
Render::Settings sharpLight(const Graphics::Vector &lightpos)
{
    Render::Settings settings;
    settings.phongValue = 5000;
    settings.gammaValue = 1;
    settings.lightpos = lightpos;
    return settings;
}

// An orthographic pass over a white texture.
std::unique_ptr<Render::HeadlessHost> whiteGlobe(const Render::Settings &settings)
{
    auto host = std::make_unique<Render::HeadlessHost>();
    host->textureBox = Pixels::Raster(0x00FFFFFF);
    Render::Context context;
    Render::renderPass(settings, *host, context);
    return host;
}

int brightness(std::int32_t color)
{
    return (color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF);
}

// Instants from a solstice and an equinox to the ends of 1900 ... 2100.
void addInstants()
{
    QTest::addColumn<qint64>("utcSeconds");
    QTest::newRow("2026-12-21T20:50Z, a solstice") << Q_INT64_C(1797886200);
    QTest::newRow("2026-03-20T14:46Z, an equinox") << Q_INT64_C(1774017960);
    QTest::newRow("1900-01-01T00:00Z") << Q_INT64_C(-2208988800);
    QTest::newRow("2100-07-04T09:17:33Z") << Q_INT64_C(4118375853);
}

// The view a whole-degree view can come nearest to a place with.
GlobeView viewOn(const GlobePoint &place)
{
    return GlobeView{int(std::lround(place.longitude)) * 100, int(std::lround(place.latitude)) * 100};
}

} // namespace

class TestSunLight : public QObject
{
    Q_OBJECT

private slots:
    void lightDirection_data();
    void lightDirection();
    void brightestWhereTheSunIsOverhead_data();
    void brightestWhereTheSunIsOverhead();
    void darkOppositeTheSun_data();
    void darkOppositeTheSun();
    void nightWeight_data();
    void nightWeight();
    void nightWeightRamp();
    void nightChannel_data();
    void nightChannel();
};

void TestSunLight::lightDirection_data()
{
    // The pass's frame: x right (east at the centre of the view), y down, z
    // away from the viewer; the light points from the globe towards the Sun
    QTest::addColumn<double>("sunLatitude");
    QTest::addColumn<double>("sunLongitude");
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    const double half = 0.5;
    const double root3 = std::sqrt(3.0) / 2.0;
    QTest::newRow("overhead at the centre: from the viewer") << 0.0 << 0.0 << 0 << 0 << 0.0 << 0.0 << -1.0;
    QTest::newRow("90 E: from the right") << 0.0 << 90.0 << 0 << 0 << 1.0 << 0.0 << 0.0;
    QTest::newRow("90 W: from the left") << 0.0 << -90.0 << 0 << 0 << -1.0 << 0.0 << 0.0;
    QTest::newRow("over the north pole: from above") << 90.0 << 0.0 << 0 << 0 << 0.0 << -1.0 << 0.0;
    QTest::newRow("over the south pole: from below") << -90.0 << 0.0 << 0 << 0 << 0.0 << 1.0 << 0.0;
    QTest::newRow("180: from behind") << 0.0 << 180.0 << 0 << 0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("view on the Sun at 20 N 75 W") << 20.0 << -75.0 << -75 << 20 << 0.0 << 0.0 << -1.0;
    QTest::newRow("view 30 N: the equator's Sun below") << 0.0 << 0.0 << 0 << 30 << 0.0 << half << -root3;
    QTest::newRow("view 30 E: Sun at 0 to the left") << 0.0 << 0.0 << 30 << 0 << -half << 0.0 << -root3;
    QTest::newRow("30 N 30 E, view 0/0") << 30.0 << 30.0 << 0 << 0 << root3 * half << -half << -root3 * root3;
    QTest::newRow("Sun over the view's far side") << -10.0 << 100.0 << -80 << 10 << 0.0 << 0.0 << 1.0;
}

void TestSunLight::lightDirection()
{
    QFETCH(double, sunLatitude);
    QFETCH(double, sunLongitude);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    const Graphics::Vector light =
        Render::sunLightpos(GlobePoint{sunLatitude, sunLongitude}, GlobeView{viewLongitude * 100, viewLatitude * 100});
    const double tolerance = 1e-7;
    QVERIFY2(std::fabs(double(light.x) - x) <= tolerance && std::fabs(double(light.y) - y) <= tolerance
                 && std::fabs(double(light.z) - z) <= tolerance,
             qPrintable(QStringLiteral("(%1, %2, %3), expected (%4, %5, %6)")
                            .arg(double(light.x)).arg(double(light.y)).arg(double(light.z))
                            .arg(x).arg(y).arg(z)));
    COMPARE_BITS(light.w, 0.0f);
}

void TestSunLight::brightestWhereTheSunIsOverhead_data()
{
    addInstants();
}

void TestSunLight::brightestWhereTheSunIsOverhead()
{
    // With the view on the whole degrees nearest the subsolar point, the
    // Sun stands within half a degree of the centre each way, a pixel or so:
    // the brightest pixel is one of the central four or a neighbour
    QFETCH(qint64, utcSeconds);
    const GlobePoint subsolar = Render::subsolarPoint(utcSeconds);
    const auto host = whiteGlobe(sharpLight(Render::sunLightpos(subsolar, viewOn(subsolar))));
    int brightest = -1;
    QPoint where;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x) {
            if (brightness(host->imageBox.pixel(x, y)) > brightest) {
                brightest = brightness(host->imageBox.pixel(x, y));
                where = QPoint(x, y);
            }
        }
    }
    QVERIFY2(where.x() >= 126 && where.x() <= 129 && where.y() >= 126 && where.y() <= 129,
             qPrintable(QStringLiteral("brightest at (%1, %2)").arg(where.x()).arg(where.y())));
    QVERIFY(brightest >= 3 * 200);
}

void TestSunLight::darkOppositeTheSun_data()
{
    addInstants();
}

void TestSunLight::darkOppositeTheSun()
{
    // Viewed from the antisolar point's nearest whole degrees, every pixel
    // of the disc faces away from the Sun, at the start-up settings: the
    // whole image is black, the rim too
    QFETCH(qint64, utcSeconds);
    const GlobePoint subsolar = Render::subsolarPoint(utcSeconds);
    const GlobePoint antisolar{-subsolar.latitude,
                               subsolar.longitude > 0.0 ? subsolar.longitude - 180.0 : subsolar.longitude + 180.0};
    Render::Settings settings;
    settings.lightpos = Render::sunLightpos(subsolar, viewOn(antisolar));
    const auto host = whiteGlobe(settings);
    int lit = 0;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x)
            lit += host->imageBox.pixel(x, y) != 0 ? 1 : 0;
    }
    QCOMPARE(lit, 0);
}

void TestSunLight::nightWeight_data()
{
    QTest::addColumn<float>("cosine");
    QTest::addColumn<double>("weight");
    QTest::newRow("the Sun overhead") << 1.0f << 0.0;
    QTest::newRow("the Sun low") << 0.01f << 0.0;
    QTest::newRow("the terminator") << 0.0f << 0.0;
    QTest::newRow("the terminator, -0") << -0.0f << 0.0;
    QTest::newRow("6.2 degrees below") << -0.108f << 1.0;
    QTest::newRow("30 degrees below") << -0.5f << 1.0;
    QTest::newRow("midnight") << -1.0f << 1.0;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0.0;
}

void TestSunLight::nightWeight()
{
    QFETCH(float, cosine);
    QFETCH(double, weight);
    COMPARE_BITS(Render::nightWeight(cosine), weight);
}

void TestSunLight::nightWeightRamp()
{
    // Between the terminator and 6 degrees below the horizon the weight
    // climbs with the Sun's depth: half-way down in the cosine, half the
    // map; 3 degrees down, sin 3 / sin 6 = 0.50069 of it
    QVERIFY(std::fabs(Render::nightWeight(-0.0522642316f) - 0.5) < 1e-7);
    QVERIFY(std::fabs(Render::nightWeight(-0.0523359562f) - 0.500686) < 1e-6);
    double previous = 0.0;
    for (float cosine = 0.0f; cosine > -0.11f; cosine = std::nextafter(cosine, -1.0f) - 0.0001f) {
        const double weight = Render::nightWeight(cosine);
        QVERIFY2(weight >= previous && weight <= 1.0, qPrintable(QString::number(double(cosine))));
        previous = weight;
    }
    QCOMPARE(previous, 1.0);
}

void TestSunLight::nightChannel_data()
{
    // day + round-half-even(night * weight), at most 255
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("night");
    QTest::addColumn<double>("weight");
    QTest::addColumn<int>("expected");
    QTest::newRow("day side: the day alone") << 77 << 200 << 0.0 << 77;
    QTest::newRow("full night: the sum") << 20 << 200 << 1.0 << 220;
    QTest::newRow("full night, no day") << 0 << 255 << 1.0 << 255;
    QTest::newRow("over 255: clamped") << 100 << 200 << 1.0 << 255;
    QTest::newRow("both full: clamped") << 255 << 255 << 1.0 << 255;
    QTest::newRow("just over: clamped") << 250 << 10 << 0.55 << 255;
    QTest::newRow("0.5 to even: 0") << 0 << 1 << 0.5 << 0;
    QTest::newRow("1.5 to even: 2") << 0 << 3 << 0.5 << 2;
    QTest::newRow("2.5 to even: 2") << 0 << 5 << 0.5 << 2;
    QTest::newRow("127.5 to even: 128") << 10 << 255 << 0.5 << 138;
    QTest::newRow("just under a half: down") << 0 << 3 << 0.4999999 << 1;
    QTest::newRow("just over a half: up") << 0 << 1 << 0.5000001 << 1;
    QTest::newRow("a quarter of 200") << 3 << 200 << 0.25 << 53;
}

void TestSunLight::nightChannel()
{
    QFETCH(int, day);
    QFETCH(int, night);
    QFETCH(double, weight);
    QFETCH(int, expected);
    const std::uint8_t blended =
        Render::nightChannel(static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(night), weight);
    QCOMPARE(int(blended), expected);
}

QTEST_APPLESS_MAIN(TestSunLight)
#include "tst_sunlight.moc"
