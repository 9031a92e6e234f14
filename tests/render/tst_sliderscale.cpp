// Slider positions to the lens factor and to the light direction.
#include "support/floatbits.h"
#include "render/sliderscale.h"

#include <QtTest>

#include <bit>
#include <cstdlib>
#include <string>

using namespace Render;

namespace {

float fromBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

} // namespace

class TestSliderScale : public QObject
{
    Q_OBJECT

private slots:
    void lensFactor_data();
    void lensFactor();
    void everyLensFactorIsTheNearestFloat();
    void lightpos_data();
    void lightpos();
};

void TestSliderScale::lensFactor_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<float>("expected");
    QTest::newRow("0: 0.0001, just below") << 0 << fromBits(0x38d1b717);
    QTest::newRow("1: 0.00015") << 1 << fromBits(0x391d4952);
    QTest::newRow("17: 0.00095") << 17 << fromBits(0x3a79096c);
    QTest::newRow("18: 0.001, no jump") << 18 << fromBits(0x3a83126f);
    QTest::newRow("36: 0.01") << 36 << fromBits(0x3c23d70a);
    QTest::newRow("54: 0.1") << 54 << fromBits(0x3dcccccd);
    QTest::newRow("71: 0.95") << 71 << fromBits(0x3f733333);
    QTest::newRow("72: 1, start-up") << 72 << 1.0f;
    QTest::newRow("73: 1.5") << 73 << 1.5f;
    QTest::newRow("89: 9.5") << 89 << 9.5f;
    QTest::newRow("90: 10") << 90 << 10.0f;
    QTest::newRow("100: 60") << 100 << 60.0f;
}

void TestSliderScale::lensFactor()
{
    QFETCH(int, v);
    QFETCH(float, expected);
    COMPARE_BITS(lensFactorFor(static_cast<std::int16_t>(v)), expected);
}

void TestSliderScale::everyLensFactorIsTheNearestFloat()
{
    // f = (r + 2) * 5 * 10^(q - 5): the float32 nearest that decimal, as the
    // C library reads it, rising strictly with v
    float previous = 0.0f;
    for (int v = FocalLengthMinimum; v <= FocalLengthMaximum; ++v) {
        const std::string decimal = std::to_string((v % 18 + 2) * 5) + "e" + std::to_string(v / 18 - 5);
        const float nearest = std::strtof(decimal.c_str(), nullptr);
        const float f = lensFactorFor(static_cast<std::int16_t>(v));
        COMPARE_BITS(f, nearest);
        QVERIFY2(f > previous, qPrintable(QStringLiteral("position %1").arg(v)));
        previous = f;
    }
}

void TestSliderScale::lightpos_data()
{
    // Worked out with 3.1415 for pi; the 6-digit values in the row names are
    // those of the light-direction table, the bits from an independent model.
    QTest::addColumn<int>("latitude");
    QTest::addColumn<int>("longitude");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::newRow("0, 0: start-up") << 0 << 0 << 0.0f << 0.0f << -1.0f;
    // sin B = +0 times sin A < 0 is -0
    QTest::newRow("77, 0: longitude 0 ignores latitude") << 77 << 0 << -0.0f << 0.0f << -1.0f;
    QTest::newRow("0, 90: (0, 1, -4.63268e-5)") << 0 << 90 << 0.0f << 1.0f << fromBits(0xb8424f04);
    QTest::newRow("0, -90: (0, -1, -4.63268e-5)") << 0 << -90 << -0.0f << -1.0f << fromBits(0xb8424f04);
    QTest::newRow("0, 45: (0, 0.70709, -0.707123)") << 0 << 45 << 0.0f << fromBits(0x3f3503e0) << fromBits(0xbf350606);
    QTest::newRow("90, 90: (-1, 4.63268e-5, ...)") << 90 << 90 << -1.0f << fromBits(0x38424f04) << fromBits(0xb8424f04);
    QTest::newRow("-90, 90: (1, 4.63268e-5, ...)") << -90 << 90 << 1.0f << fromBits(0x38424f04) << fromBits(0xb8424f04);
    QTest::newRow("180, 90: (-9.26536e-5, -1, ...)") << 180 << 90 << fromBits(0xb8c24f04) << -1.0f << fromBits(0xb8424f04);
    QTest::newRow("-180, 90: (9.26536e-5, -1, ...)") << -180 << 90 << fromBits(0x38c24f04) << -1.0f << fromBits(0xb8424f04);
    QTest::newRow("45, 45: (-0.499977, 0.5, -0.707123)") << 45 << 45 << fromBits(0xbefffcf6) << fromBits(0x3effffff) << fromBits(0xbf350606);
    QTest::newRow("0, 180: (0, 9.26536e-5, 1)") << 0 << 180 << 0.0f << fromBits(0x38c24f04) << 1.0f;
    QTest::newRow("0, -180: (0, -9.26536e-5, 1)") << 0 << -180 << -0.0f << fromBits(0xb8c24f04) << 1.0f;
    QTest::newRow("-30, 120: (0.433017, 0.750033, 0.499947)") << -30 << 120 << fromBits(0x3eddb458) << fromBits(0x3f400231) << fromBits(0x3efff8fd);
}

void TestSliderScale::lightpos()
{
    QFETCH(int, latitude);
    QFETCH(int, longitude);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    const Graphics::Vector v = lightposFor(static_cast<std::int16_t>(latitude), static_cast<std::int16_t>(longitude));
    COMPARE_BITS(v.x, x);
    COMPARE_BITS(v.y, y);
    COMPARE_BITS(v.z, z);
    COMPARE_BITS(v.w, 0.0f);
}

QTEST_APPLESS_MAIN(TestSliderScale)
#include "tst_sliderscale.moc"
