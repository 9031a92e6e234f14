// The sample textures put each place of the globe where the renderer looks
// for it. A point at latitude lat and longitude lon of the front hemisphere
// has x = cos(lat) sin(lon) and y = -sin(lat) on the unit sphere, and the
// renderer reads the texel nearest to u = (2 asin(x) / pi + 1) * 127.5,
// v = (y + 1) * 127.5, with its own value of pi. The checks go that way
// round, independently of the script that made the textures.

#include "render/programpi.h"

#include <QTest>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// Checks the two sample bitmaps. It first checks their file header and decoded format, then checks
// that chosen places on the globe land on texels with the expected look. grid and earth each hand
// their rows to checkPlace, which maps a latitude and longitude to a texel through texelOf and
// judges the texel's colour with looksLike. Each row gives a Look; the exact colour column is used
// only by Look::Exact and is a default QColor otherwise. Both images are loaded once, on the first
// checkPlace call, and shared by all later rows.
enum class Look { Exact, Red, Blue, GridLine, Sand, Water, Forest, Ice };

// GLOMERON_TEXTURES_DIR is a string literal joined with "/" at compile time, and the file name is
// appended to it.
QString texturePath(const char *name)
{
    return QStringLiteral(GLOMERON_TEXTURES_DIR "/") + QLatin1String(name);
}

// Returns the texel the renderer reads for a point of the front hemisphere.
QPoint texelOf(double latitudeDegrees, double longitudeDegrees)
{
    const double lat = latitudeDegrees * std::numbers::pi / 180.0;
    const double lon = longitudeDegrees * std::numbers::pi / 180.0;
    const double x = std::cos(lat) * std::sin(lon);
    const double y = -std::sin(lat);
    // The degree-to-radian steps use std::numbers::pi, but the division here uses
    // Render::ProgramPi so that u matches the renderer's own value of pi.
    const double u = (2.0 * std::asin(x) / Render::ProgramPi + 1.0) * 127.5;
    const double v = (y + 1.0) * 127.5;
    // nearbyint follows the current rounding mode, round-half-to-even by default; lat 0, lon 0
    // gives u = v = 127.5, which becomes texel (128, 128).
    return QPoint(int(std::nearbyint(u)), int(std::nearbyint(v)));
}

// Exact needs the whole colour to match; every other Look is a loose channel threshold, so small
// shading or compression differences still pass.
bool looksLike(Look look, QColor color, QColor exact)
{
    const int r = color.red();
    const int g = color.green();
    const int b = color.blue();
    switch (look) {
    case Look::Exact:
        return color == exact;
    case Look::Red:
        return r > 180 && g < 80 && b < 80;
    case Look::Blue:
        return b > 180 && r < 80 && g < 110;
    case Look::GridLine:
        return r < 180 && g < 180 && b < 180 && std::abs(r - b) < 60;
    case Look::Sand:
        return r > b + 40 && g > b + 20;
    case Look::Water:
        return b > r + 25 && b > g;
    case Look::Forest:
        return g > b && g >= r;
    case Look::Ice:
        return r > 180 && g > 180 && b > 180;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

} // namespace

// Registered so that Look can be a QTest column type.
Q_DECLARE_METATYPE(Look)

class TestTextures : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void grid_data();
    void grid();
    void earth_data();
    void earth();

private:
    void checkPlace(const char *file);
};

void TestTextures::format_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("grid") << texturePath("grid.bmp");
    QTest::newRow("earth") << texturePath("earth.bmp");
}

// Each texture is a 256 x 256, 24-bit uncompressed bitmap, the kind the
// window's "load texture" dialog lists, and covers the whole texture box.
void TestTextures::format()
{
    QFETCH(QString, file);
    QFile bitmap(file);
    QVERIFY2(bitmap.open(QIODevice::ReadOnly), qPrintable(file));
    // 54 is the 14-byte file header plus the 40-byte info header; 256 * 3 = 768 bytes per row is
    // already a multiple of 4, so rows carry no padding.
    QCOMPARE(bitmap.size(), qint64(54 + 256 * 256 * 3));
    const QByteArray header = bitmap.read(54);
    QCOMPARE(header.left(2), QByteArray("BM"));
    // Offset 28 holds the bits per pixel and offset 30 holds the compression, where 0 means
    // uncompressed.
    QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 30), quint32(0));

    QImageReader reader(file);
    // The reader must detect the file as bmp, decode it at 256 x 256 and produce no alpha channel.
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(256, 256));
    QVERIFY(!image.hasAlphaChannel());
}

// Uses QFETCH, so it must be called from a test slot whose _data declares latitude, longitude,
// look and exact.
void TestTextures::checkPlace(const char *file)
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(Look, look);
    QFETCH(QColor, exact);
    // As function statics, the images are loaded once per process, on the first call.
    static const QImage grid(texturePath("grid.bmp"));
    static const QImage earth(texturePath("earth.bmp"));
    // Any name other than grid.bmp selects the earth image.
    const QImage &image = QLatin1String(file) == QLatin1String("grid.bmp") ? grid : earth;
    QVERIFY(!image.isNull());
    const QPoint texel = texelOf(latitude, longitude);
    const QColor color = image.pixelColor(texel);
    QVERIFY2(looksLike(look, color, exact),
             qPrintable(QStringLiteral("texel (%1, %2) is %3")
                            .arg(texel.x()).arg(texel.y()).arg(color.name())));
}

void TestTextures::grid_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<Look>("look");
    QTest::addColumn<QColor>("exact");
    // A default QColor is invalid, and looksLike ignores it for every Look except Exact.
    const QColor none;
    // Rows on the prime meridian expect red and rows on the equator expect blue; the parallel and
    // meridian rows expect grid-line grey.
    QTest::newRow("prime meridian, north") << 45.0 << 0.0 << Look::Red << none;
    QTest::newRow("prime meridian, far south") << -70.0 << 0.0 << Look::Red << none;
    QTest::newRow("equator, west") << 0.0 << -50.0 << Look::Blue << none;
    QTest::newRow("equator, far east") << 0.0 << 80.0 << Look::Blue << none;
    QTest::newRow("parallel 30 N") << 30.0 << -22.5 << Look::GridLine << none;
    QTest::newRow("parallel 60 S") << -60.0 << 37.5 << Look::GridLine << none;
    QTest::newRow("meridian 45 W") << 22.5 << -45.0 << Look::GridLine << none;
    QTest::newRow("meridian 60 E") << -7.5 << 60.0 << Look::GridLine << none;
    // Each quarter between the lines expects its own exact fill colour.
    QTest::newRow("north-west quarter") << 37.5 << -37.5 << Look::Exact << QColor(246, 233, 196);
    QTest::newRow("north-east quarter") << 22.5 << 52.5 << Look::Exact << QColor(246, 214, 190);
    QTest::newRow("south-west quarter") << -52.5 << -22.5 << Look::Exact << QColor(206, 232, 204);
    QTest::newRow("south-east quarter") << -7.5 << 7.5 << Look::Exact << QColor(200, 220, 242);
}

void TestTextures::grid()
{
    checkPlace("grid.bmp");
}

void TestTextures::earth_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<Look>("look");
    QTest::addColumn<QColor>("exact");
    const QColor none;
    // Each place must show the broad colour of its surface: sand, water, forest or ice.
    QTest::newRow("Sahara") << 23.0 << 12.0 << Look::Sand << none;
    QTest::newRow("Arabian desert") << 22.0 << 47.0 << Look::Sand << none;
    QTest::newRow("Gulf of Guinea") << 0.0 << -5.0 << Look::Water << none;
    QTest::newRow("Atlantic off Brazil") << -5.0 << -25.0 << Look::Water << none;
    QTest::newRow("South Atlantic") << -30.0 << -15.0 << Look::Water << none;
    QTest::newRow("Indian Ocean") << -20.0 << 75.0 << Look::Water << none;
    QTest::newRow("Congo basin") << 0.0 << 22.0 << Look::Forest << none;
    QTest::newRow("Amazon") << -5.0 << -62.0 << Look::Forest << none;
    QTest::newRow("Antarctica") << -85.0 << 0.0 << Look::Ice << none;
}

void TestTextures::earth()
{
    checkPlace("earth.bmp");
}

QTEST_GUILESS_MAIN(TestTextures)
#include "tst_textures.moc"
