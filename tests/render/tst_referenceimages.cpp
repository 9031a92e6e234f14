// Whole passes against an independent model of the same arithmetic
// (tests/reference/model.py, plain binary64 Python with explicit float32
// rounding, written apart from this code; referencemodel.py prints the sums),
// compared by FNV-1a checksums: of the image's 65,536 colour longs, row by
// row, little-endian, where a single pixel off by one step fails the row; and
// of the float32 bits of every (u, v) at which a ray of the pass meets the
// sphere, in the pass's order, which catches a rounding slip too small to
// change a byte of the image.
#include "render/sliderscale.h"
#include "render/headlesshost.h"
#include "render/context.h"
#include "render/renderpass.h"

#include <QTest>

#include <bit>
#include <memory>

using namespace Pixels;
using namespace Render;

Q_DECLARE_METATYPE(Render::Settings)

namespace {

// The model's texture: red i, green j, blue (7i + 13j) mod 256.
void fillMixedTexture(Raster &texture)
{
    for (int j = 0; j < ImageSize; ++j) {
        for (int i = 0; i < ImageSize; ++i)
            texture.setPixel(i, j, i | j << 8 | ((i * 7 + j * 13) & 0xFF) << 16);
    }
}

// FNV-1a over 32-bit words, each little-endian.
class Checksum
{
public:
    void add(std::uint32_t bits)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    }
    QString hex() const { return QString::number(hash, 16); }

private:
    quint64 hash = 0xcbf29ce484222325ull;
};

QString checksum(const Raster &image)
{
    Checksum sum;
    for (int k = 0; k < ImageSize * ImageSize; ++k)
        sum.add(static_cast<std::uint32_t>(image.data()[k]));
    return sum.hex();
}

Settings makeSettings(std::int32_t light, int gamma, int power, int phong, Graphics::Vector lightpos, float lensfactor)
{
    Settings settings;
    settings.lightColor = light;
    settings.gammaValue = static_cast<std::int16_t>(gamma);
    settings.intensityValue = static_cast<std::int16_t>(power);
    settings.phongValue = static_cast<std::int16_t>(phong);
    settings.lightpos = lightpos;
    settings.lensfactor = lensfactor;
    return settings;
}

} // namespace

class TestReferenceImages : public QObject
{
    Q_OBJECT

private slots:
    void sameImageAsTheModel_data();
    void sameImageAsTheModel();
    void sameLookupsAsTheModel_data();
    void sameLookupsAsTheModel();

private:
    // What this test's passes keep between them.
    Context context;
};

void TestReferenceImages::sameImageAsTheModel_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("lens");
    QTest::addColumn<quint64>("expected");
    const Graphics::Vector front = Graphics::MakeVector(0.0f, 0.0f, -1.0f);
    QTest::newRow("start-up, orthographic")
        << makeSettings(0x00FFFFFF, 100, 100, 100, front, 1.0f) << false << 0xea7b2900ab30f73dull;
    QTest::newRow("start-up, lens 1")
        << makeSettings(0x00FFFFFF, 100, 100, 100, front, 1.0f) << true << 0xe0581752df5033f6ull;
    QTest::newRow("costly, orthographic")
        << makeSettings(0x003080FF, 37, 100, 2500, lightposFor(30, 40), 1.0f) << false << 0xa6a65faf981348abull;
    QTest::newRow("costly, lens 1.5")
        << makeSettings(0x003080FF, 37, 100, 2500, lightposFor(30, 40), lensFactorFor(73)) << true
        << 0xa8a932fae2553b6eull;
    QTest::newRow("saturating") << makeSettings(0x00FFFFFF, 1, 1000, 100, front, 1.0f) << false
                                << 0x3ad1154e9a8f1254ull;
    QTest::newRow("lens 0.0001, flat, dim light")
        << makeSettings(0x00123456, 250, 350, 0, lightposFor(-100, 120), lensFactorFor(0)) << true
        << 0x9c735bed0a722325ull;
    QTest::newRow("lens 60, Phong 50")
        << makeSettings(0x00FFFFFF, 500, 100, 5000, lightposFor(10, 10), lensFactorFor(100)) << true
        << 0xcd2491afd8af0544ull;
    QTest::newRow("lens 0.015, odd values")
        << makeSettings(0x00A0B0C0, 77, 777, 1234, lightposFor(45, 45), lensFactorFor(37)) << true
        << 0x514fb5666c32f9e6ull;
    QTest::newRow("light from the side, gamma 5")
        << makeSettings(0x00FFFFFF, 500, 1000, 100, lightposFor(90, 90), 1.0f) << false << 0x6cb4adb76087ffb7ull;
}

void TestReferenceImages::sameImageAsTheModel()
{
    QFETCH(Settings, settings);
    QFETCH(bool, lens);
    QFETCH(quint64, expected);
    auto host = std::make_unique<HeadlessHost>();
    fillMixedTexture(host->textureBox);
    host->lens = lens;
    renderPass(settings, *host, context);
    QCOMPARE(checksum(host->imageBox), QString::number(expected, 16));
}

void TestReferenceImages::sameLookupsAsTheModel_data()
{
    QTest::addColumn<int>("focalLength");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("orthographic") << -1 << 0x97e2ca3142c736adull;
    QTest::newRow("lens 1") << 72 << 0xc53ce6359189232dull;
    QTest::newRow("lens 0.0001") << 0 << 0x2312a5b4187faecdull;
    QTest::newRow("lens 0.015") << 37 << 0x79c929c897fbdcc5ull;
    QTest::newRow("lens 60") << 100 << 0xf657b30ad5cb88b1ull;
}

void TestReferenceImages::sameLookupsAsTheModel()
{
    QFETCH(int, focalLength);
    QFETCH(quint64, expected);
    // A pass sets the sphere up, as the pass does before its first ray
    auto host = std::make_unique<HeadlessHost>();
    renderPass(Settings(), *host, context);

    Projection projection;
    projection.lens = focalLength >= 0;
    if (projection.lens) {
        projection.lensFactor = lensFactorFor(static_cast<std::int16_t>(focalLength));
        projection.zoom = findzoom(projection.lensFactor);
    }
    Checksum lookups;
    int lookupCount = 0;
    for (float x = 0.0f; x <= 255.0f; x = x + 1.0f) {
        for (float y = 0.0f; y <= 255.0f; y = y + 1.0f) {
            SurfaceHit hit;
            if (!traceRay(x, y, projection, &hit))
                continue;
            lookups.add(std::bit_cast<std::uint32_t>(hit.u));
            lookups.add(std::bit_cast<std::uint32_t>(hit.v));
            ++lookupCount;
        }
    }
    QCOMPARE(lookupCount, 51040);
    QCOMPARE(lookups.hex(), QString::number(expected, 16));
}

QTEST_APPLESS_MAIN(TestReferenceImages)
#include "tst_referenceimages.moc"
