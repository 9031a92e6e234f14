#include "kernel/graphics.h"
#include "support/floatbits.h"
#include "support/testseed.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace Graphics;

Q_DECLARE_METATYPE(Graphics::FaultKind)
Q_DECLARE_METATYPE(Graphics::Ray)

namespace {

void setUnitSphere(SceneObject &object)
{
    object = SceneObject{};
    object.center.z = 1.0f;
    object.scale = MakeVector(1, 1, 1);
    object.radius = 1.0f;
    object.color = MakeColor(1, 1, 1);
}

Ray makeRay(float ox, float oy, float oz, float dx, float dy, float dz)
{
    return Ray{MakeVector(ox, oy, oz), MakeVector(dx, dy, dz)};
}

} // namespace

class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void tableStartsZero();
    void intersect_data();
    void intersect();
    void intersectEllipsoid();
    void intersectFaults_data();
    void intersectFaults();
    void rootsSatisfyTheQuadratic();
    void pointOnRay_data();
    void pointOnRay();
    void pointOnRayRoundsOnce_data();
    void pointOnRayRoundsOnce();
    void normalAt();
    void overflowFaults();
};

void TestScene::tableStartsZero()
{
    // Runs after init() has filled entry 0; the others are untouched.
    for (int i = 1; i < ObjectCount; ++i) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(&Objects[i]);
        for (std::size_t k = 0; k < sizeof(SceneObject); ++k)
            QCOMPARE(bytes[k], 0);
    }
}

void TestScene::init()
{
    setUnitSphere(Objects[0]);
}

void TestScene::cleanupTestCase()
{
    for (SceneObject &object : Objects)
        object = SceneObject{};
}

void TestScene::intersect_data()
{
    QTest::addColumn<Ray>("ray");
    QTest::addColumn<float>("t1");
    QTest::addColumn<float>("t2");
    QTest::newRow("enters and leaves") << makeRay(0, 0, -1, 0, 0, 1) << 3.0f << 1.0f;
    QTest::newRow("miss") << makeRay(2, 0, -1, 0, 0, 1) << -1.0f << -1.0f;
    QTest::newRow("grazing double root") << makeRay(1, 0, -1, 0, 0, 1) << 2.0f << 2.0f;
    QTest::newRow("origin inside") << makeRay(0, 0, 1, 0, 0, 1) << 1.0f << -1.0f;
    QTest::newRow("sphere behind") << makeRay(0, 0, 3, 0, 0, 1) << -1.0f << -3.0f;
    QTest::newRow("direction not unit") << makeRay(0, 0, -1, 0, 0, 2) << 1.5f << 0.5f;
}

void TestScene::intersect()
{
    QFETCH(Ray, ray);
    QFETCH(float, t1);
    QFETCH(float, t2);
    const HitPair hit = Intersect(0, ray);
    COMPARE_BITS(hit.t1, t1);
    COMPARE_BITS(hit.t2, t2);
}

void TestScene::intersectEllipsoid()
{
    SceneObject &object = Objects[3];
    setUnitSphere(object);
    object.scale = MakeVector(4, 1, 1);
    const HitPair hit = Intersect(3, makeRay(-2, 0, 1, 1, 0, 0));
    object = SceneObject{};
    COMPARE_BITS(hit.t1, 2.5f);
    COMPARE_BITS(hit.t2, 1.5f);
}

void TestScene::intersectFaults_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Ray>("ray");
    QTest::addColumn<FaultKind>("kind");
    QTest::newRow("index 7") << 7 << makeRay(0, 0, -1, 0, 0, 1) << FaultKind::Subscript;
    QTest::newRow("index -1") << -1 << makeRay(0, 0, -1, 0, 0, 1) << FaultKind::Subscript;
    QTest::newRow("index min") << std::numeric_limits<int>::min() << makeRay(0, 0, -1, 0, 0, 1)
                               << FaultKind::Subscript;
    // Zero direction from inside: A = 0, B = 0, C < 0, D = 0, so t1 = 0 / 0.
    QTest::newRow("zero direction inside") << 0 << makeRay(0, 0, 1, 0, 0, 0) << FaultKind::InvalidOperation;
    // An entry never filled has weights 0: A = 0, B = 0, C = 0, D = 0.
    QTest::newRow("empty entry") << 5 << makeRay(0, 0, -1, 0, 0, 1) << FaultKind::InvalidOperation;
    // A = 1e40 is beyond float32.
    QTest::newRow("A overflows") << 0 << makeRay(0, 0, -1, 0, 0, 1e20f) << FaultKind::Overflow;
    // C = 4e38 is beyond float32.
    QTest::newRow("C overflows") << 0 << makeRay(0, 0, -2e19f, 0, 0, 1) << FaultKind::Overflow;
    // A = 1e38, B = -4e19 and C = 3 are in range, D = 1.6e39 - 1.2e39 is not.
    QTest::newRow("D overflows") << 0 << makeRay(0, 0, -1, 0, 0, 1e19f) << FaultKind::Overflow;
    // A = 1e-60 rounds to 0 and so does D = B^2 = 1.6e-59, while B = -4e-30
    // does not: t1 = 4e-30 / 0.
    QTest::newRow("A underflows to 0") << 0 << makeRay(0, 0, -1, 0, 0, 1e-30f) << FaultKind::DivisionByZero;
}

void TestScene::intersectFaults()
{
    QFETCH(int, index);
    QFETCH(Ray, ray);
    QFETCH(FaultKind, kind);
    try {
        Intersect(index, ray);
        QFAIL("no fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.kind(), kind);
    }
}

void TestScene::rootsSatisfyTheQuadratic()
{
    // For random rays against the unit sphere, each returned root makes the
    // quadratic A t^2 + B t + C, with the coefficients as Intersect forms them,
    // vanish to within a few float32 ULPs of its largest term.
    const TestSeed seed;
    std::mt19937 random(seed.value());
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        const Ray ray = makeRay(coordinate(random), coordinate(random), coordinate(random) - 4.0f,
                                coordinate(random) * 0.2f, coordinate(random) * 0.2f, 1.0f);
        const HitPair hit = Intersect(0, ray);
        if (hit.t1 == -1.0f && hit.t2 == -1.0f)
            continue;
        ++hits;

        // The coefficients, rounded where Intersect rounds them
        const double ox = ray.origin.x, oy = ray.origin.y, oz = ray.origin.z;
        const double dx = ray.direction.x, dy = ray.direction.y, dz = ray.direction.z;
        const double a = static_cast<float>((dx * dx + dy * dy) + dz * dz);
        const double b = static_cast<float>(2.0 * ((ox * dx + oy * dy) + oz * dz) - 2.0 * dz);
        const double c = static_cast<float>((((ox * ox + oy * oy) + oz * oz) - 2.0 * oz) + 1.0 - 1.0);
        QVERIFY(hit.t1 >= hit.t2);

        for (const float root : {hit.t1, hit.t2}) {
            const double t = root;
            const double largest = std::max({std::abs(a * t * t), std::abs(b * t), std::abs(c)});
            const double ulp = std::ldexp(1.0, std::ilogb(largest) - 23);
            const double residual = std::abs((a * t + b) * t + c);
            if (residual > 4.0 * ulp)
                QFAIL(qPrintable(QStringLiteral("ray (%1, %2, %3) along (%4, %5, 1): "
                                                "root %6 leaves %7, over 4 ULPs of %8")
                                     .arg(double(ray.origin.x), 0, 'g', 9)
                                     .arg(double(ray.origin.y), 0, 'g', 9)
                                     .arg(double(ray.origin.z), 0, 'g', 9)
                                     .arg(double(ray.direction.x), 0, 'g', 9)
                                     .arg(double(ray.direction.y), 0, 'g', 9)
                                     .arg(t, 0, 'g', 9)
                                     .arg(residual, 0, 'g', 3)
                                     .arg(largest, 0, 'g', 3)));
        }
    }
    QVERIFY2(hits > 1000, qPrintable(QStringLiteral("only %1 hits").arg(hits)));
}

void TestScene::pointOnRay_data()
{
    QTest::addColumn<float>("t");
    QTest::addColumn<float>("z");
    QTest::newRow("t = 1") << 1.0f << 0.0f;
    QTest::newRow("t = 3") << 3.0f << 2.0f;
    QTest::newRow("t = 0") << 0.0f << -1.0f;
}

void TestScene::pointOnRay()
{
    QFETCH(float, t);
    QFETCH(float, z);
    const Vector p = PointOnRay(makeRay(0, 0, -1, 0, 0, 1), t);
    COMPARE_BITS(p.x, 0.0f);
    COMPARE_BITS(p.y, 0.0f);
    COMPARE_BITS(p.z, z);
    COMPARE_BITS(p.w, 0.0f);
}

void TestScene::pointOnRayRoundsOnce_data()
{
    // In every component d * t is not a float32: rounding the product before
    // adding o (or multiplying and adding in float) lands one float off the
    // value of d * t + o rounded once, which is what the expected bits are,
    // worked out in binary64 by hand.
    QTest::addColumn<Ray>("ray");
    QTest::addColumn<float>("t");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    // Rounded twice: 0x1.0f5c28p-1, -0x1.947aep-1, 0x1.f0a3d8p-1
    QTest::newRow("t = 0.3") << makeRay(0.5f, -1.0f, 1.0f, 0.1f, 0.7f, -0.1f) << 0.3f
                             << 0x1.0f5c2ap-1f << -0x1.947ae2p-1f << 0x1.f0a3d6p-1f;
    // Rounded twice: 0x1.1eb854p+0, -0x1.47ae2p-5, 0x1.07ae14p+0
    QTest::newRow("t = 2.9") << makeRay(0.25f, 0.25f, -1.0f, 0.3f, -0.1f, 0.7f) << 2.9f
                             << 0x1.1eb852p+0f << -0x1.47ae1cp-5f << 0x1.07ae16p+0f;
}

void TestScene::pointOnRayRoundsOnce()
{
    QFETCH(Ray, ray);
    QFETCH(float, t);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    const Vector p = PointOnRay(ray, t);
    COMPARE_BITS(p.x, x);
    COMPARE_BITS(p.y, y);
    COMPARE_BITS(p.z, z);
}

void TestScene::normalAt()
{
    const Vector n = NormalAt(MakeVector(0, 0, 0), Objects[0]);
    COMPARE_BITS(n.x, 0.0f);
    COMPARE_BITS(n.y, 0.0f);
    COMPARE_BITS(n.z, -1.0f);
    COMPARE_BITS(n.w, 0.0f);
    // Neither weighted nor normalized.
    SceneObject other{};
    other.center = MakeVector(1, 2, 3);
    other.scale = MakeVector(9, 9, 9);
    other.radius = 5.0f;
    const Vector m = NormalAt(MakeVector(4, 4, 4), other);
    COMPARE_BITS(m.x, 3.0f);
    COMPARE_BITS(m.y, 2.0f);
    COMPARE_BITS(m.z, 1.0f);
}

void TestScene::overflowFaults()
{
    const Ray ray = makeRay(0, 0, 0, 3e38f, 0, 0);
    try {
        PointOnRay(ray, 2.0f);
        QFAIL("no fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.kind(), FaultKind::Overflow);
    }
    SceneObject far{};
    far.center = MakeVector(-3e38f, 0, 0);
    try {
        NormalAt(MakeVector(3e38f, 0, 0), far);
        QFAIL("no fault");
    } catch (const Fault &fault) {
        QCOMPARE(fault.kind(), FaultKind::Overflow);
    }
}


QTEST_APPLESS_MAIN(TestScene)
#include "tst_scene.moc"
