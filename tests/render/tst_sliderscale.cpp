// Slider positions to their numbers, the lens factor, the light direction
// and the settings of a pass.
#include "support/floatbits.h"
#include "render/sliderscale.h"

#include <QTest>

#include <bit>
#include <cstdlib>
#include <string>

using namespace Render;

namespace {

// Reinterprets a 32-bit pattern as a float32, so each expected value in the tables is pinned
// exactly and doesn't depend on how a decimal literal would round.
float fromBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

} // namespace

// Each check is a QtTest slot; a slot ending in _data fills the rows that its partner of the same
// name reads one at a time with QFETCH.
class TestSliderScale : public QObject
{
    Q_OBJECT

private slots:
    void lensFactor_data();
    void lensFactor();
    void everyLensFactorIsTheNearestFloat();
    void lightpos_data();
    void lightpos();
    void hundredths_data();
    void hundredths();
    void settingsOfPositions();
    void startPositionsGiveTheStartSettings();
};

void TestSliderScale::lensFactor_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<float>("expected");
    // Row names follow f = (r + 2) * 5 * 10^(q - 5), with r = v mod 18 and q = v / 18. For
    // example, v = 17 gives 19 * 5e-5 = 0.00095, and v = 18 gives 10 * 1e-4 = 0.001, so the decade
    // changes without a gap.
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
    // 100 gives q = 5 and r = 10, so (10 + 2) * 5 * 10^0 = 60.
    QTest::newRow("100: 60") << 100 << 60.0f;
}

void TestSliderScale::lensFactor()
{
    QFETCH(int, v);
    QFETCH(float, expected);
    // The cast is needed because lensFactorFor takes std::int16_t. COMPARE_BITS fails even on a
    // one-ulp difference.
    COMPARE_BITS(lensFactorFor(static_cast<std::int16_t>(v)), expected);
}

void TestSliderScale::everyLensFactorIsTheNearestFloat()
{
    // f = (r + 2) * 5 * 10^(q - 5): the float32 nearest that decimal, as the
    // C library reads it, rising strictly with v
    float previous = 0.0f;
    // Both slider limits are included, so every position the control can reach is checked.
    for (int v = Sliders::FocalLength.minimum; v <= Sliders::FocalLength.maximum; ++v) {
        // Mantissa and exponent are kept as integers in the string, so strtof rounds only once.
        // For example, v = 89 gives r = 17 and q = 4, which builds "95e-1", read as 9.5.
        const std::string decimal = std::to_string((v % 18 + 2) * 5) + "e" + std::to_string(v / 18 - 5);
        const float nearest = std::strtof(decimal.c_str(), nullptr);
        const float f = lensFactorFor(static_cast<std::int16_t>(v));
        COMPARE_BITS(f, nearest);
        // previous starts at 0, so the first factor must also be positive.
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
    // The rows fit x = -sin(lon) sin(lat), y = sin(lon) cos(lat), z = -cos(lon). With 3.1415 for
    // pi, an angle of 90 is 1.57075, which is 4.63268e-5 short of pi/2, so its cosine comes out as
    // that value rather than 0.
    QTest::newRow("0, 0: start-up") << 0 << 0 << 0.0f << 0.0f << -1.0f;
    // sin B = +0 times sin A < 0 is -0
    QTest::newRow("77, 0: longitude 0 ignores latitude") << 77 << 0 << -0.0f << 0.0f << -1.0f;
    QTest::newRow("0, 90: (0, 1, -4.63268e-5)") << 0 << 90 << 0.0f << 1.0f << fromBits(0xb8424f04);
    QTest::newRow("0, -90: (0, -1, -4.63268e-5)") << 0 << -90 << -0.0f << -1.0f << fromBits(0xb8424f04);
    QTest::newRow("0, 45: (0, 0.70709, -0.707123)") << 0 << 45 << 0.0f << fromBits(0x3f3503e0) << fromBits(0xbf350606);
    QTest::newRow("90, 90: (-1, 4.63268e-5, ...)") << 90 << 90 << -1.0f << fromBits(0x38424f04) << fromBits(0xb8424f04);
    QTest::newRow("-90, 90: (1, 4.63268e-5, ...)") << -90 << 90 << 1.0f << fromBits(0x38424f04) << fromBits(0xb8424f04);
    // sin of 180 taken with 3.1415 is 9.26536e-5 rather than 0, which gives x = -9.26536e-5 here.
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
    // The fourth component is checked too, and it must be +0 exactly.
    COMPARE_BITS(v.w, 0.0f);
}

void TestSliderScale::hundredths_data()
{
    // The double nearest each decimal
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("number");
    QTest::newRow("0") << 0 << 0.0;
    QTest::newRow("1") << 1 << 0.01;
    QTest::newRow("37") << 37 << 0.37;
    QTest::newRow("100") << 100 << 1.0;
    QTest::newRow("999") << 999 << 9.99;
    QTest::newRow("5000") << 5000 << 50.0;
    // Negative positions scale the same way: -150 becomes -1.5.
    QTest::newRow("-150") << -150 << -1.5;
}

void TestSliderScale::hundredths()
{
    QFETCH(int, position);
    QFETCH(double, number);
    COMPARE_BITS(Render::hundredths(static_cast<std::int16_t>(position)), number);
}

void TestSliderScale::settingsOfPositions()
{
    // The three shading positions as they are, the light colour as it is,
    // and the direction and lens factor of the rows above
    SliderPositions positions;
    positions.power = 250;
    positions.gamma = 37;
    positions.phong = 2500;
    // Latitude -30, longitude 120 and focal length 73 repeat the rows above, so the expected light
    // bits and the 1.5 lens factor are taken from them.
    positions.latitude = -30;
    positions.longitude = 120;
    positions.focalLength = 73;
    positions.lightColor = 0x00123456;
    const Settings settings = settingsFor(positions);
    // The power position is stored as intensityValue, unscaled.
    QCOMPARE(settings.intensityValue, std::int16_t(250));
    QCOMPARE(settings.gammaValue, std::int16_t(37));
    QCOMPARE(settings.phongValue, std::int16_t(2500));
    QCOMPARE(settings.lightColor, 0x00123456);
    COMPARE_BITS(settings.lightpos.x, fromBits(0x3eddb458));
    COMPARE_BITS(settings.lightpos.y, fromBits(0x3f400231));
    COMPARE_BITS(settings.lightpos.z, fromBits(0x3efff8fd));
    COMPARE_BITS(settings.lightpos.w, 0.0f);
    COMPARE_BITS(settings.lensfactor, 1.5f);
}

void TestSliderScale::startPositionsGiveTheStartSettings()
{
    // The window's pass at start-up reads the light direction and the lens
    // factor its load handler set, (0, 0, -1) and 1: those of the sliders'
    // start positions
    const Settings start = settingsFor(SliderPositions());
    const Settings atLoad;
    COMPARE_BITS(start.lightpos.x, atLoad.lightpos.x);
    COMPARE_BITS(start.lightpos.y, atLoad.lightpos.y);
    COMPARE_BITS(start.lightpos.z, atLoad.lightpos.z);
    COMPARE_BITS(start.lightpos.w, atLoad.lightpos.w);
    COMPARE_BITS(start.lensfactor, atLoad.lensfactor);
}

QTEST_APPLESS_MAIN(TestSliderScale)
#include "tst_sliderscale.moc"
