// The pass's texture lookup read backwards: each texel goes back to the
// sphere point that reads it, that point to the place on the globe a view
// shows there, and the place to the map pixels around it.
#include "pixels/raster.h"
#include "render/globemap.h"
#include "render/programpi.h"
#include "render/renderpass.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

double angleBetween(const Render::SpherePoint &a, const Graphics::Vector &b)
{
    const double dot = a.x * double(b.x) + a.y * double(b.y) + a.z * double(b.z);
    return std::acos(std::clamp(dot, -1.0, 1.0));
}

// Sets up entry 0 of the scene table as a render pass does.
void setUpSphere()
{
    Graphics::SceneObject &sphere = Graphics::Objects[0];
    sphere.center.z = 1.0f;
    sphere.radius = 1.0f;
    sphere.scale = Graphics::MakeVector(1.0f, 1.0f, 1.0f);
}

} // namespace

class TestGlobeMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hitsReadTheirOwnPoint_data();
    void hitsReadTheirOwnPoint();
    void texelsBeyondTheDiscGoToItsRim();
    void viewOrientation_data();
    void viewOrientation();
    void mapSample_data();
    void mapSample();
    void smallestUsefulMap_data();
    void smallestUsefulMap();
    void smallestUsefulMapGivesTwoPixelsPerTexel_data();
    void smallestUsefulMapGivesTwoPixelsPerTexel();
};

void TestGlobeMap::initTestCase()
{
    setUpSphere();
}

void TestGlobeMap::hitsReadTheirOwnPoint_data()
{
    // Every hit of a pass reads texel (round(u), round(v)); that texel must
    // stand for (nearly) the hit's own point, or a map would land somewhere
    // else than where it shows. Nearest rounding moves the point by at most
    // half a texel (0.0039 in y, less across): about half a degree where the
    // hit faces the viewer within 60 degrees, a few degrees at the rim, where
    // the lookup squeezes many degrees into a texel
    QTest::addColumn<bool>("lens");
    QTest::addColumn<float>("lensFactor");
    QTest::newRow("orthographic") << false << 1.0f;
    QTest::newRow("lens 1") << true << 1.0f;
    QTest::newRow("lens 0.01") << true << 0.01f;
}

void TestGlobeMap::hitsReadTheirOwnPoint()
{
    QFETCH(bool, lens);
    QFETCH(float, lensFactor);
    Render::Projection projection;
    projection.lens = lens;
    projection.lensFactor = lensFactor;
    if (lens)
        projection.zoom = Render::findzoom(projection.lensFactor);

    int hits = 0;
    double worstInside = 0.0;
    double worstAnywhere = 0.0;
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            Render::SurfaceHit hit;
            if (!Render::traceRay(float(x), float(y), projection, &hit))
                continue;
            ++hits;
            const Render::SpherePoint texel =
                Render::texelNormal(int(std::nearbyint(hit.u)), int(std::nearbyint(hit.v)));
            const double angle = angleBetween(texel, hit.normal);
            worstAnywhere = std::max(worstAnywhere, angle);
            if (-hit.normal.z >= 0.5f)
                worstInside = std::max(worstInside, angle);
        }
    }
    QVERIFY(hits > 20000);
    QVERIFY2(worstInside < 0.75 * Pi / 180.0, qPrintable(QString::number(worstInside * 180.0 / Pi)));
    QVERIFY2(worstAnywhere < 5.0 * Pi / 180.0, qPrintable(QString::number(worstAnywhere * 180.0 / Pi)));
}

void TestGlobeMap::texelsBeyondTheDiscGoToItsRim()
{
    // The corner texels lie outside the disc: they take the rim point in
    // their own direction
    for (const auto &[column, row] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 255}, std::pair{255, 255},
                                      std::pair{128, 0}, std::pair{0, 128}}) {
        const Render::SpherePoint rim = Render::texelNormal(column, row);
        QCOMPARE(rim.z, 0.0);
        QVERIFY(std::abs(std::hypot(rim.x, rim.y) - 1.0) < 1e-12);
        const double x = std::sin((column / 127.5 - 1.0) * Render::ProgramPi / 2.0);
        const double y = row / 127.5 - 1.0;
        QVERIFY(std::abs(rim.x * y - rim.y * x) < 1e-12);
        QVERIFY(rim.x * x + rim.y * y > 0.0);
    }
}

void TestGlobeMap::viewOrientation_data()
{
    // A direction on the sphere in the pass's frame (x right, y down, z away
    // from the viewer), and the place it shows in a view. At latitude 0 north
    // is up and east right; tilted towards a pole the central meridian stays
    // vertical, running down from the north pole and up from the south pole
    QTest::addColumn<int>("viewLongitude");
    QTest::addColumn<int>("viewLatitude");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    const double r = std::sqrt(0.5);
    QTest::newRow("0/0 centre") << 0 << 0 << 0.0 << 0.0 << -1.0 << 0.0 << 0.0;
    QTest::newRow("0/0 right is east") << 0 << 0 << 1.0 << 0.0 << 0.0 << 0.0 << 90.0;
    QTest::newRow("0/0 upper left") << 0 << 0 << -r << -r << 0.0 << 45.0 << -90.0;
    QTest::newRow("90 centre") << 90 << 0 << 0.0 << 0.0 << -1.0 << 0.0 << 90.0;
    QTest::newRow("90 left limb is the prime meridian") << 90 << 0 << -1.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("-90 centre") << -90 << 0 << 0.0 << 0.0 << -1.0 << 0.0 << -90.0;
    QTest::newRow("-150 halfway right") << -150 << 0 << r << 0.0 << -r << 0.0 << -105.0;
    QTest::newRow("north pole, below runs meridian 30") << 30 << 90 << 0.0 << r << -r << 45.0 << 30.0;
    QTest::newRow("north pole, above runs meridian -150") << 30 << 90 << 0.0 << -r << -r << 45.0 << -150.0;
    QTest::newRow("north pole, right is east of 30") << 30 << 90 << 1.0 << 0.0 << 0.0 << 0.0 << 120.0;
    QTest::newRow("south pole, above runs meridian 0") << 0 << -90 << 0.0 << -1.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("south pole, right is east") << 0 << -90 << 1.0 << 0.0 << 0.0 << 0.0 << 90.0;
    QTest::newRow("45/45 centre") << 45 << 45 << 0.0 << 0.0 << -1.0 << 45.0 << 45.0;
    QTest::newRow("45/45 top edge is over the pole") << 45 << 45 << 0.0 << -1.0 << 0.0 << 45.0 << -135.0;
    QTest::newRow("45/45 below the centre") << 45 << 45 << 0.0 << r << -r << 0.0 << 45.0;
}

void TestGlobeMap::viewOrientation()
{
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const Render::GlobeRotation rotation(Render::GlobeView{viewLongitude * 100, viewLatitude * 100});
    const Render::GlobePoint place = rotation.place(Render::SpherePoint{x, y, z});
    QVERIFY2(std::abs(place.latitude - latitude) < 1e-9, qPrintable(QString::number(place.latitude, 'g', 17)));
    QVERIFY2(std::abs(place.longitude - longitude) < 1e-9, qPrintable(QString::number(place.longitude, 'g', 17)));
}

void TestGlobeMap::mapSample_data()
{
    // An 8 x 4 map: column k is centred on longitude -157.5 + 45 k, row k on
    // latitude 67.5 - 45 k
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<double>("across");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<double>("down");
    QTest::newRow("on a pixel's centre") << 22.5 << -157.5 << 0 << 1 << 0.0 << 1 << 2 << 0.0;
    QTest::newRow("between two centres") << 0.0 << 0.0 << 3 << 4 << 0.5 << 1 << 2 << 0.5;
    QTest::newRow("a quarter of the way") << 11.25 << 33.75 << 4 << 5 << 0.25 << 1 << 2 << 0.25;
    QTest::newRow("-180 wraps to the last column") << 0.0 << -180.0 << 7 << 0 << 0.5 << 1 << 2 << 0.5;
    QTest::newRow("180 wraps to the first column") << 0.0 << 180.0 << 7 << 0 << 0.5 << 1 << 2 << 0.5;
    QTest::newRow("west of the first centre") << 0.0 << -168.75 << 7 << 0 << 0.75 << 1 << 2 << 0.5;
    QTest::newRow("north pole holds the top row") << 90.0 << 0.0 << 3 << 4 << 0.5 << 0 << 0 << 0.0;
    QTest::newRow("south pole holds the bottom row") << -90.0 << 0.0 << 3 << 4 << 0.5 << 3 << 3 << 0.0;
    QTest::newRow("north of the top centres") << 80.0 << 0.0 << 3 << 4 << 0.5 << 0 << 0 << 0.0;
}

void TestGlobeMap::mapSample()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(double, across);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(double, down);
    const Render::MapSample sample = Render::mapSample(Render::GlobePoint{latitude, longitude}, 8, 4);
    QCOMPARE(sample.left, left);
    QCOMPARE(sample.right, right);
    QCOMPARE(sample.top, top);
    QCOMPARE(sample.bottom, bottom);
    QVERIFY2(std::abs(sample.across - across) < 1e-12, qPrintable(QString::number(sample.across, 'g', 17)));
    QVERIFY2(std::abs(sample.down - down) < 1e-12, qPrintable(QString::number(sample.down, 'g', 17)));
}

void TestGlobeMap::smallestUsefulMap_data()
{
    // Worked out apart: 4 pi (S - 1) / 3.1415 map pixels across and
    // pi (S - 1) down, rounded up
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("16") << 16 << 61 << 48;         // 60.0018, 47.124
    QTest::newRow("256") << 256 << 1021 << 802;    // 1020.030, 801.106
    QTest::newRow("257") << 257 << 1025 << 805;    // 1024.030, 804.248
    QTest::newRow("1024") << 1024 << 4093 << 3214; // 4092.121, 3213.849
    QTest::newRow("4096") << 4096 << 16381 << 12865; // 16380.483, 12864.822
    QTest::newRow("8192") << 8192 << 32765 << 25733; // 32764.966, 25732.785
}

void TestGlobeMap::smallestUsefulMap()
{
    QFETCH(int, side);
    QFETCH(int, width);
    QFETCH(int, height);
    const Render::MapSize size = Render::smallestUsefulMap(side);
    QCOMPARE(size.width, width);
    QCOMPARE(size.height, height);
}

void TestGlobeMap::smallestUsefulMapGivesTwoPixelsPerTexel_data()
{
    // The view's latitude turns the centre away from the equator, where a
    // texel spans more longitude
    QTest::addColumn<int>("viewLatitude");
    for (const int latitude : {0, 45, -70})
        QTest::addRow("latitude %d", latitude) << latitude;
}

// Measured on the lookup of the 256 x 256 box itself: the places of the two
// texels on either side of the box's centre (127.5), in map pixels. Along
// the equator the longitude is linear in the column (the rows half a texel
// off it span 1 / sqrt(1 - (1/255)^2) times more); the latitude's
// difference is within (1/255)^2 / 6 of its slope, both far inside the one
// pixel that rounding up leaves.
void TestGlobeMap::smallestUsefulMapGivesTwoPixelsPerTexel()
{
    QFETCH(int, viewLatitude);
    const Render::MapSize size = Render::smallestUsefulMap(Pixels::ImageSize);
    const Render::GlobeRotation rotation(Render::GlobeView{0, viewLatitude * 100}); // hundredths of a degree
    const double longitudeSpan = rotation.texelPlace(128, 127).longitude - rotation.texelPlace(127, 127).longitude;
    const double latitudeSpan = rotation.texelPlace(127, 127).latitude - rotation.texelPlace(127, 128).latitude;
    const double across = longitudeSpan / 360.0 * double(size.width);
    const double down = latitudeSpan / 180.0 * double(size.height);
    QVERIFY2(across >= 2.0, qPrintable(QString::number(across, 'g', 17)));
    QVERIFY2(down >= 2.0, qPrintable(QString::number(down, 'g', 17)));
    if (viewLatitude == 0) {
        // One pixel fewer is not enough
        QVERIFY2(longitudeSpan / 360.0 * double(size.width - 1) < 2.0, "a narrower map would do");
        QVERIFY2(latitudeSpan / 180.0 * double(size.height - 1) < 2.0, "a shorter map would do");
    }
}

QTEST_APPLESS_MAIN(TestGlobeMap)
#include "tst_globemap.moc"
