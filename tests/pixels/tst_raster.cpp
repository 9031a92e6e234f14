// The headless picture box: Point and PSet at fractional coordinates.
#include "pixels/raster.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Pixels;

class TestRaster : public QObject
{
    Q_OBJECT

private slots:
    void pixelIndex_data();
    void pixelIndex();
    void pointReadsThePixelOrMinusOne_data();
    void pointReadsThePixelOrMinusOne();
    void psetWritesOnePixelInside();
};

void TestRaster::pixelIndex_data()
{
    // The nearest pixel, halves to even; -1 outside 0 ... 255
    QTest::addColumn<float>("coordinate");
    QTest::addColumn<int>("expected");
    // 17.49 rounds down and 17.51 up. At exact halves, 126.5 rounds to the even 126 and 127.5 to
    // the even 128.
    QTest::newRow("whole") << 17.0f << 17;
    QTest::newRow("below a half") << 17.49f << 17;
    QTest::newRow("above a half") << 17.51f << 18;
    QTest::newRow("half to even, down") << 126.5f << 126;
    QTest::newRow("half to even, up") << 127.5f << 128;
    QTest::newRow("-0.5 is pixel 0") << -0.5f << 0;
    // The float just below -0.5 rounds to -1, which lies outside the box, while -0.5 itself rounds
    // to 0.
    QTest::newRow("just below -0.5") << std::nextafter(-0.5f, -1.0f) << -1;
    QTest::newRow("255.49") << 255.49f << 255;
    // 255.5 is a tie and goes to the even 256, one past the last pixel.
    QTest::newRow("255.5 rounds to 256, outside") << 255.5f << -1;
    QTest::newRow("negative") << -3.0f << -1;
    QTest::newRow("far beyond") << 1e30f << -1;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << -1;
    // Infinity and NaN are outside too.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << -1;
}

void TestRaster::pixelIndex()
{
    QFETCH(float, coordinate);
    QFETCH(int, expected);
    QCOMPARE(Pixels::pixelIndex(coordinate), expected);
}

void TestRaster::pointReadsThePixelOrMinusOne_data()
{
    QTest::addColumn<float>("u");
    QTest::addColumn<float>("v");
    QTest::addColumn<int>("expected");
    // Pixel (i, j) holds i + 256 j
    QTest::newRow("inside") << 10.2f << 200.7f << 10 + 256 * 201;
    QTest::newRow("texture centre (127.5, 127.5)") << 127.5f << 127.5f << 128 + 256 * 128;
    QTest::newRow("corner") << 255.0f << 255.0f << 255 + 256 * 255;
    QTest::newRow("left of the box") << -1.0f << 5.0f << -1;
    QTest::newRow("below the box") << 5.0f << 256.0f << -1;
}

void TestRaster::pointReadsThePixelOrMinusOne()
{
    QFETCH(float, u);
    QFETCH(float, v);
    QFETCH(int, expected);
    Raster raster;
    // Each pixel holds i + 256 j, so the value read back names the pixel.
    for (int j = 0; j < ImageSize; ++j) {
        for (int i = 0; i < ImageSize; ++i)
            raster.setPixel(i, j, i + 256 * j);
    }
    QCOMPARE(raster.point(u, v), expected);
}

void TestRaster::psetWritesOnePixelInside()
{
    Raster raster(0x00400000);
    raster.pset(3.0f, 250.0f, 0x00123456);
    // Both of these coordinates fall outside 0 to 255, so neither call writes. Equality with
    // expected shows only (3, 250) changed.
    raster.pset(-2.0f, 4.0f, 0x00FFFFFF);
    raster.pset(4.0f, 300.0f, 0x00FFFFFF);
    Raster expected(0x00400000);
    expected.setPixel(3, 250, 0x00123456);
    QVERIFY(raster == expected);
}

QTEST_APPLESS_MAIN(TestRaster)
#include "tst_raster.moc"
