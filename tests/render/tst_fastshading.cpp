// The fast pass's shading of one pixel, step by step, against the kernel's
// routines: the shading factor s, the three channel values before the
// gamma curve and the bytes after it. The values are compared as doubles,
// bit for bit: a slip there (a product grouped differently, say) seldom
// moves a byte of an image, so no image comparison would show it.
#include "support/floatbits.h"
#include "render/fastshading.h"
#include "render/renderpass.h"
#include "render/sliderscale.h"
#include "render/spheregeometry.h"

#include <QTest>

#include <cmath>
#include <random>
#include <vector>

using namespace Render;

Q_DECLARE_METATYPE(Graphics::Vector)

namespace {

// Settings of random slider positions, made into what a pass keeps, and
// lit pixels of a random projection with random texels.
class Cases
{
public:
    explicit Cases(std::uint32_t seed)
        : random(seed)
    {
    }

    PassParameters parameters()
    {
        // The start-up settings first, then any
        PassParameters pass;
        const bool startUp = first;
        first = false;
        const std::int32_t light = startUp ? 0x00FFFFFF : pick(0, 0x00FFFFFF);
        pass.light = Graphics::ColorFromLong(light);
        pass.gammaValue = static_cast<std::int16_t>(startUp ? 100 : pick(Sliders::Gamma.minimum, Sliders::Gamma.maximum));
        pass.gammaExponent = static_cast<float>(1.0 / hundredths(pass.gammaValue));
        pass.power = static_cast<float>(hundredths(static_cast<std::int16_t>(startUp ? 100 : pick(0, 1000))));
        const std::int16_t latitude = static_cast<std::int16_t>(startUp ? 0 : pick(-180, 180));
        const std::int16_t longitude = static_cast<std::int16_t>(startUp ? 0 : pick(-180, 180));
        pass.lightDir = Graphics::Normalize(lightposFor(latitude, longitude));
        pass.phong = static_cast<float>(hundredths(static_cast<std::int16_t>(startUp ? 100 : pick(0, 5000))));
        return pass;
    }

    // Lit pixels of one projection the controls can set, in random order.
    std::vector<PixelGeometry> litPixels()
    {
        Projection projection;
        if (pick(0, 1) == 1) {
            projection.lens = true;
            projection.lensFactor = lensFactorFor(static_cast<std::int16_t>(pick(Sliders::FocalLength.minimum, Sliders::FocalLength.maximum)));
            projection.zoom = findzoom(projection.lensFactor);
        }
        const SphereView view(projection);
        std::vector<PixelGeometry> column(Pixels::ImageSize);
        std::vector<PixelGeometry> lit;
        for (int x = pick(0, 9); x < Pixels::ImageSize; x += 10) {
            view.traceColumn(x, column.data());
            for (const PixelGeometry &pixel : column) {
                if (pixel.texel != MissedTexel)
                    lit.push_back(pixel);
            }
        }
        return lit;
    }

    std::int32_t texel() { return pick(0, 19) == 0 ? -1 : pick(0, 0x00FFFFFF); }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::mt19937 random;
    bool first = true;
};

// The kernel's way: base raised to the exponent in double, rounded to
// float32, with an exponent of 1 the identity.
float powerOf(double base, float exponent)
{
    if (exponent == 1.0f)
        return static_cast<float>(base);
    return static_cast<float>(std::pow(base, double(exponent)));
}

QString hexOf(float value)
{
    return QStringLiteral("%1 (0x%2)").arg(double(value), 0, 'g', 9).arg(bitsOf(value), 8, 16, QLatin1Char('0'));
}

QString hexOf(double value)
{
    return QStringLiteral("%1 (0x%2)").arg(value, 0, 'g', 17).arg(bitsOf(value), 16, 16, QLatin1Char('0'));
}

float channelOf(const Graphics::Color &colour, int channel)
{
    return channel == 0 ? colour.r : channel == 1 ? colour.g : colour.b;
}

constexpr std::uint32_t Seed = 20240613;
constexpr int SettingsCount = 200;

} // namespace

class TestFastShading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyStepAsTheKernel();
    void shadingFactorSumsAsDot_data();
    void shadingFactorSumsAsDot();
};

void TestFastShading::initTestCase()
{
    // findzoom intersects entry 0, which a pass sets up
    Graphics::Objects[0].center.z = 1.0f;
    Graphics::Objects[0].scale = Graphics::MakeVector(1.0f, 1.0f, 1.0f);
    Graphics::Objects[0].radius = 1.0f;
}

void TestFastShading::everyStepAsTheKernel()
{
    Cases cases(Seed);
    GammaStepsCache gammaSteps;
    for (int settings = 0; settings < SettingsCount; ++settings) {
        const PassParameters pass = cases.parameters();
        const FastShading shading(pass, gammaSteps);
        const std::vector<PixelGeometry> lit = cases.litPixels();
        QVERIFY(!lit.empty());
        for (const PixelGeometry &pixel : lit) {
            // Written out only for a failure: a million of them would take
            // most of the test's time
            const auto where = [&] {
                return QStringLiteral("seed %1, settings %2 (gamma %3, phong %4), normal (%5, %6, %7)")
                    .arg(Seed)
                    .arg(settings)
                    .arg(pass.gammaValue)
                    .arg(double(pass.phong))
                    .arg(double(pixel.nx), 0, 'g', 9)
                    .arg(double(pixel.ny), 0, 'g', 9)
                    .arg(double(pixel.nz), 0, 'g', 9);
            };

            // s: Dot, then the Phong exponent where positive
            float s = Graphics::Dot(pass.lightDir, Graphics::MakeVector(pixel.nx, pixel.ny, pixel.nz));
            s = s > 0.0f ? powerOf(double(s), pass.phong) : 0.0f;
            if (bitsOf(shading.shadingFactor(pixel)) != bitsOf(s))
                QFAIL(qPrintable(where() + QStringLiteral(": s %1, the kernel's %2")
                                             .arg(hexOf(shading.shadingFactor(pixel)), hexOf(s))));

            // Each channel: light * texel * s * power from the left, and its
            // byte after the gamma curve
            const std::int32_t texel = cases.texel();
            const Graphics::Color texelColour = Graphics::ColorFromLong(texel);
            for (int channel = 0; channel < 3; ++channel) {
                const double value = double(channelOf(pass.light, channel)) * double(channelOf(texelColour, channel))
                    * double(s) * double(pass.power);
                const double fastValue = shading.channelValue(channel, texel, s);
                if (bitsOf(fastValue) != bitsOf(value))
                    QFAIL(qPrintable(where() + QStringLiteral(", texel 0x%1, channel %2: value %3, the kernel's %4")
                                                 .arg(texel, 6, 16, QLatin1Char('0'))
                                                 .arg(channel)
                                                 .arg(hexOf(fastValue), hexOf(value))));
                const std::int32_t byte =
                    Graphics::ColorToLong(Graphics::MakeColor(powerOf(value, pass.gammaExponent), 0.0f, 0.0f));
                if (shading.channelByteOf(value) != byte)
                    QFAIL(qPrintable(where() + QStringLiteral(", value %1: byte %2, the kernel's %3")
                                                 .arg(hexOf(value))
                                                 .arg(shading.channelByteOf(value))
                                                 .arg(byte)));
            }
        }
    }
}

void TestFastShading::shadingFactorSumsAsDot_data()
{
    // Vectors where each grouping of the three products gives another
    // float: Dot sums (x + y) + z, rounded once. Real normals and light
    // directions almost never tell the groupings apart
    QTest::addColumn<Graphics::Vector>("light");
    QTest::addColumn<Graphics::Vector>("normal");
    const float tiny = 0x1p-60f;
    const Graphics::Vector ones = Graphics::MakeVector(1.0f, 1.0f, 1.0f);
    QTest::newRow("x + (y + z) would keep x") << ones << Graphics::MakeVector(tiny, 1.0f, -1.0f);
    QTest::newRow("(x + z) + y would keep y") << ones << Graphics::MakeVector(1.0f, tiny, -1.0f);
    QTest::newRow("y + (x + z) would keep y") << ones << Graphics::MakeVector(1.0f, tiny, -1.0f);
    // x * x' = 1 + 2^-22 + 2^-23 + 2^-45 is exact in double; float32 would
    // lose 2^-45, which the difference keeps
    QTest::newRow("a product rounded first would lose its last bit")
        << Graphics::MakeVector(0x1.000002p0f, 1.0f, 0.0f) << Graphics::MakeVector(0x1.000004p0f, -1.0f, 0.0f);
    QTest::newRow("a sum that stays, positive") << Graphics::MakeVector(0.6f, 0.0f, -0.8f)
                                                << Graphics::MakeVector(0.3f, 0.5f, -0.81f);
}

void TestFastShading::shadingFactorSumsAsDot()
{
    QFETCH(Graphics::Vector, light);
    QFETCH(Graphics::Vector, normal);
    PassParameters pass{};
    pass.light = Graphics::MakeColor(1.0f, 1.0f, 1.0f);
    pass.gammaValue = 100;
    pass.gammaExponent = 1.0f;
    pass.power = 1.0f;
    pass.lightDir = light;
    pass.phong = 1.0f;
    GammaStepsCache gammaSteps;
    const FastShading shading(pass, gammaSteps);
    const float dot = Graphics::Dot(light, normal);
    COMPARE_BITS(shading.shadingFactor(PixelGeometry{normal.x, normal.y, normal.z, 0}), dot > 0.0f ? dot : 0.0f);
}

QTEST_APPLESS_MAIN(TestFastShading)
#include "tst_fastshading.moc"
