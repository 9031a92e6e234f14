/*
 * Checks the Graphics vector, colour and arcsine helpers down to the exact float bits, along with
 * the Fault each one throws on bad input. Most checks are Qt data-driven pairs: each _data slot
 * fills a table of rows, and the slot of the same name fetches the columns with QFETCH and runs
 * once per row. Expected values are written as exact bit patterns or computed with the same
 * double-then-float steps, not as decimal approximations. Fault cases call the helper inside try
 * and reach QFAIL only if no Fault is thrown.
 */
#include "kernel/graphics.h"
#include "support/floatbits.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <string>

using namespace Graphics;

// These registrations let FaultKind, Vector and Color serve as QTest column types and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Graphics::FaultKind)
Q_DECLARE_METATYPE(Graphics::Vector)
Q_DECLARE_METATYPE(Graphics::Color)

class TestVectors : public QObject
{
    Q_OBJECT

private slots:
    void makeCopiesBits();
    void normalize_data();
    void normalize();
    void normalizeFaults_data();
    void normalizeFaults();
    void dot_data();
    void dot();
    void dotOverflow();
    void colorFromLong_data();
    void colorFromLong();
    void colorToLong_data();
    void colorToLong();
    void colorRoundTripEveryByte();
    void arcSin_data();
    void arcSin();
    void arcSinFaults_data();
    void arcSinFaults();
};

// Negative zero and the smallest subnormal are chosen because a value-based copy could turn -0
// into +0 (they compare equal) or flush the subnormal to zero, while a bit copy keeps both; the
// fourth component is expected to be +0.0f.
void TestVectors::makeCopiesBits()
{
    const float negativeZero = -0.0f;
    // 0x1p-149f is the smallest positive subnormal float32.
    const float tiny = 0x1p-149f;
    const Vector v = MakeVector(negativeZero, tiny, -1.0f);
    COMPARE_BITS(v.x, negativeZero);
    COMPARE_BITS(v.y, tiny);
    COMPARE_BITS(v.z, -1.0f);
    COMPARE_BITS(v.w, 0.0f);
    const Color c = MakeColor(1.0f, 0.5f, 2.0f);
    COMPARE_BITS(c.r, 1.0f);
    COMPARE_BITS(c.g, 0.5f);
    COMPARE_BITS(c.b, 2.0f);
    COMPARE_BITS(c.w, 0.0f);
}

// Each row gives an input vector (x, y, z) and the expected unit vector (ex, ey, ez).
void TestVectors::normalize_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<float>("ex");
    QTest::addColumn<float>("ey");
    QTest::addColumn<float>("ez");

    // Length 5 gives 3/5 = 0.6 and 4/5 = 0.8.
    QTest::newRow("3-4-0") << 3.0f << 4.0f << 0.0f << 0.6f << 0.8f << 0.0f;
    // Multiplying by the rounded reciprocal gives 0x3F3504F4; dividing by the
    // length would give 0x3F3504F3.
    QTest::newRow("0-5-5") << 0.0f << 5.0f << 5.0f << 0.0f << std::bit_cast<float>(0x3F3504F4u)
                           << std::bit_cast<float>(0x3F3504F4u);
    QTest::newRow("already unit") << 0.0f << 0.0f << -1.0f << 0.0f << 0.0f << -1.0f;
    // Length 2 scales -2 to exactly -1, so the sign survives normalising.
    QTest::newRow("negative axis") << -2.0f << 0.0f << 0.0f << -1.0f << 0.0f << 0.0f;
    // 1/sqrt(3) = 0.57735026918962..., the nearest float32 is 0x3F13CD3A.
    QTest::newRow("diagonal") << 1.0f << 1.0f << 1.0f << std::bit_cast<float>(0x3F13CD3Au)
                              << std::bit_cast<float>(0x3F13CD3Au) << std::bit_cast<float>(0x3F13CD3Au);
    // The reciprocal of 3e38 rounds down, leaving the product one ULP short of 1.
    QTest::newRow("huge") << 3e38f << 0.0f << 0.0f << std::bit_cast<float>(0x3F7FFFFFu) << 0.0f << 0.0f;
}

void TestVectors::normalize()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(float, ex);
    QFETCH(float, ey);
    QFETCH(float, ez);
    const Vector n = Normalize(MakeVector(x, y, z));
    COMPARE_BITS(n.x, ex);
    COMPARE_BITS(n.y, ey);
    COMPARE_BITS(n.z, ez);
    COMPARE_BITS(n.w, 0.0f);
}

// A zero vector has zero length, so it fails on the division, while NaN spreads into the length
// and fails as an invalid operation.
void TestVectors::normalizeFaults_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<FaultKind>("kind");
    QTest::newRow("zero") << 0.0f << FaultKind::DivisionByZero;
    // The reciprocal of 1e-39 is beyond the float32 range.
    QTest::newRow("too short") << 1e-39f << FaultKind::Overflow;
    QTest::newRow("nan") << std::nanf("") << FaultKind::InvalidOperation;
}

void TestVectors::normalizeFaults()
{
    QFETCH(float, x);
    QFETCH(FaultKind, kind);
    // Besides the kind, the Fault must also carry a non-empty what() message.
    try {
        Normalize(MakeVector(x, 0.0f, 0.0f));
        QFAIL("no fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.kind(), kind);
        QVERIFY(std::string(fault.what()).size() > 0);
    }
}

void TestVectors::dot_data()
{
    QTest::addColumn<Vector>("a");
    QTest::addColumn<Vector>("b");
    QTest::addColumn<float>("expected");
    // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12, exact in float.
    QTest::newRow("integers") << MakeVector(1, 2, 3) << MakeVector(4, -5, 6) << 12.0f;
    // The double sum 1 + 2^-30 - 1 is exact, so grouping (x + y) + z keeps 2^-30.
    QTest::newRow("grouping") << MakeVector(1.0f, 0x1p-15f, -1.0f) << MakeVector(1.0f, 0x1p-15f, 1.0f)
                              << 0x1p-30f;
    // Rounded once: 0.1f * 0.1f in double, then to float32.
    QTest::newRow("single rounding") << MakeVector(0.1f, 0, 0) << MakeVector(0.1f, 0, 0)
                                     << static_cast<float>(double(0.1f) * double(0.1f));
}

void TestVectors::dot()
{
    QFETCH(Vector, a);
    QFETCH(Vector, b);
    QFETCH(float, expected);
    COMPARE_BITS(Dot(a, b), expected);
}

// 1e20 squared is 1e40, above float32's largest value of about 3.4e38, so the result cannot be
// stored as a float and Dot must throw Overflow.
void TestVectors::dotOverflow()
{
    try {
        Dot(MakeVector(1e20f, 0, 0), MakeVector(1e20f, 0, 0));
        QFAIL("no fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.kind(), FaultKind::Overflow);
    }
}

// The low byte holds red, the next green and the third blue; each byte is divided by 255 and the
// top byte plays no part.
void TestVectors::colorFromLong_data()
{
    QTest::addColumn<qint32>("c");
    QTest::addColumn<float>("r");
    QTest::addColumn<float>("g");
    QTest::addColumn<float>("b");
    QTest::newRow("white") << qint32(0x00FFFFFF) << 1.0f << 1.0f << 1.0f;
    // -1 is 0xFFFFFFFF, so its three low bytes are all 0xFF, which gives white.
    QTest::newRow("minus one") << qint32(-1) << 1.0f << 1.0f << 1.0f;
    QTest::newRow("black") << qint32(0) << 0.0f << 0.0f << 0.0f;
    // 0x00102030 splits into red 0x30 = 48, green 0x20 = 32 and blue 0x10 = 16.
    QTest::newRow("red is the low byte") << qint32(0x00102030) << float(48.0 / 255.0)
                                         << float(32.0 / 255.0) << float(16.0 / 255.0);
    QTest::newRow("high byte ignored") << qint32(0x7F000080) << float(128.0 / 255.0) << 0.0f << 0.0f;
}

void TestVectors::colorFromLong()
{
    QFETCH(qint32, c);
    QFETCH(float, r);
    QFETCH(float, g);
    QFETCH(float, b);
    const Color color = ColorFromLong(c);
    COMPARE_BITS(color.r, r);
    COMPARE_BITS(color.g, g);
    COMPARE_BITS(color.b, b);
    COMPARE_BITS(color.w, 0.0f);
}

void TestVectors::colorToLong_data()
{
    QTest::addColumn<Color>("c");
    QTest::addColumn<qint32>("expected");
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("white") << MakeColor(1, 1, 1) << qint32(0x00FFFFFF);
    // 0.5 * 255 = 127.5, which rounds to the even neighbour 128.
    QTest::newRow("tie to even") << MakeColor(0.5f, 0, 0) << qint32(128);
    QTest::newRow("0.51 rounds up") << MakeColor(0.002f, 0, 0) << qint32(1);
    // -0.001 clamps to 0, 1.2 * 255 = 306 clamps to 255 in the green byte (0xFF00), and 0.0019 *
    // 255 = 0.4845 rounds to 0.
    QTest::newRow("clamp each way") << MakeColor(-0.001f, 1.2f, 0.0019f) << qint32(0x0000FF00);
    // 0.2 * 255 = 51 = 0x33 goes into the blue byte, and red 0xFF stays in the low byte.
    QTest::newRow("channel order") << MakeColor(1, 0, 0.2f) << qint32(0x003300FF);
    // Beyond the 16-bit range of the rounding: still 255, never a fault.
    QTest::newRow("128.5") << MakeColor(128.5f, 0, 0) << qint32(0xFF);
    QTest::newRow("infinite") << MakeColor(inf, inf, inf) << qint32(0x00FFFFFF);
    QTest::newRow("float max") << MakeColor(3.4e38f, 0, 0) << qint32(0xFF);
    QTest::newRow("very negative") << MakeColor(-1e30f, -inf, 0) << qint32(0);
    // A NaN red channel comes out as 0, so only the green 0xFF00 remains.
    QTest::newRow("nan") << MakeColor(std::nanf(""), 1, 0) << qint32(0xFF00);
}

void TestVectors::colorToLong()
{
    QFETCH(Color, c);
    QFETCH(qint32, expected);
    QCOMPARE(ColorToLong(c), expected);
}

// Every byte in each of the three channel positions must survive byte / 255 and back; for example,
// 0x80 in green is 0x8000 going in and must come back as 0x8000.
void TestVectors::colorRoundTripEveryByte()
{
    for (int channel = 0; channel < 3; ++channel) {
        for (std::int32_t byte = 0; byte < 256; ++byte) {
            const std::int32_t c = byte << (8 * channel);
            const std::int32_t back = ColorToLong(ColorFromLong(c));
            if (back != c)
                QFAIL(qPrintable(QStringLiteral("0x%1 came back as 0x%2").arg(c, 0, 16).arg(back, 0, 16)));
        }
    }
    // The high byte is dropped, the rest kept.
    QCOMPARE(ColorToLong(ColorFromLong(qint32(0xAB123456))), qint32(0x00123456));
}

// Each expected value is atan(x / sqrt(1 - x*x)). The rim row writes (-x) * x + 1 so that the
// double operations happen in the same order as the helper's form.
void TestVectors::arcSin_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("half") << 0.5 << std::atan(0.5 / std::sqrt(0.75));
    QTest::newRow("minus half") << -0.5 << std::atan(-0.5 / std::sqrt(0.75));
    QTest::newRow("rim") << 0.9922 << std::atan(0.9922 / std::sqrt((-0.9922) * 0.9922 + 1.0));
}

// An exact bit match with the atan form is required, and the result must also stay close to
// std::asin.
void TestVectors::arcSin()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    COMPARE_BITS(ArcSin(x), expected);
    // Within an ULP or so of the true arcsine.
    QVERIFY(std::abs(ArcSin(x) - std::asin(x)) < 1e-15);
}

// The expected kinds follow the atan form: at ±1 the root is zero, which is a division by zero;
// beyond 1 the root's argument is negative, and NaN spreads, both giving an invalid operation.
void TestVectors::arcSinFaults_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<FaultKind>("kind");
    QTest::newRow("one") << 1.0 << FaultKind::DivisionByZero;
    QTest::newRow("minus one") << -1.0 << FaultKind::DivisionByZero;
    QTest::newRow("beyond") << 1.5 << FaultKind::InvalidOperation;
    QTest::newRow("nan") << std::nan("") << FaultKind::InvalidOperation;
}

void TestVectors::arcSinFaults()
{
    QFETCH(double, x);
    QFETCH(FaultKind, kind);
    try {
        ArcSin(x);
        QFAIL("no fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.kind(), kind);
    }
}

// QTEST_APPLESS_MAIN builds main without creating any QApplication object.
QTEST_APPLESS_MAIN(TestVectors)
#include "tst_vectors.moc"
