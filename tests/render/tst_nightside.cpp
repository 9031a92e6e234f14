// The night side laid over a drawn image: every pixel that hits takes the
// night texel at the point where the pass read its texture, blended by the
// cosine the pass shaded it with, for the rays the pass cast; pixels that
// miss keep their colour.
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/nightside.h"
#include "render/renderpass.h"
#include "render/sliderscale.h"
#include "render/sunlight.h"

#include <QTest>

#include <cstdint>

namespace {

// Boxes whose every pixel differs from its neighbours.
Pixels::Raster pattern(int seed)
{
    Pixels::Raster raster;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x)
            raster.setPixel(x, y, ((x * 7 + seed) & 0xFF) | ((y * 5 + x + seed) & 0xFF) << 8 | ((x * 3 + y * 11) & 0xFF) << 16);
    }
    return raster;
}

} // namespace

class TestNightSide : public QObject
{
    Q_OBJECT

private slots:
    void blendAtTheTexturesPoint_data();
    void blendAtTheTexturesPoint();
};

void TestNightSide::blendAtTheTexturesPoint_data()
{
    // Lights whose terminator crosses the disc, in the projections the
    // pass's traced columns serve and one they do not
    QTest::addColumn<bool>("lens");
    QTest::addColumn<float>("lensFactor");
    QTest::addColumn<Graphics::Vector>("lightpos");
    QTest::newRow("orthographic, Sun from the right") << false << 1.0f << Graphics::Vector{1.0f, 0.0f, 0.0f, 0.0f};
    QTest::newRow("orthographic, Sun behind, upper left") << false << 1.0f << Graphics::Vector{-0.3f, -0.5f, 0.6f, 0.0f};
    QTest::newRow("lens 1, Sun from below") << true << Render::lensFactorFor(72) << Graphics::Vector{0.1f, 2.0f, -0.2f, 0.0f};
    QTest::newRow("lens 0.001, Sun from the left") << true << Render::lensFactorFor(18) << Graphics::Vector{-1.0f, 0.0f, 0.3f, 0.0f};
    QTest::newRow("lens 1.2345, not the slider's") << true << 1.2345f << Graphics::Vector{0.5f, 0.5f, 0.5f, 0.0f};
}

void TestNightSide::blendAtTheTexturesPoint()
{
    QFETCH(bool, lens);
    QFETCH(float, lensFactor);
    QFETCH(Graphics::Vector, lightpos);

    // A pass sets up the sphere; the image it drew is replaced by a pattern
    // so that every day byte differs
    Render::HeadlessHost host;
    host.lens = lens;
    Render::Settings settings;
    settings.lightpos = lightpos;
    settings.lensfactor = lensFactor;
    Render::Context context;
    context.keepTracedGeometry(false);
    Render::renderPass(settings, host, context);
    Render::Projection projection;
    projection.lens = lens;
    projection.lensFactor = lensFactor;
    if (lens)
        projection.zoom = Render::findzoom(lensFactor);

    const Pixels::Raster day = pattern(0);
    const Pixels::Raster nightBox = pattern(77);
    Pixels::Raster image = day;
    Render::layNightSide(settings, projection, context, nightBox, image);

    // Each pixel against the kernel's ray, Point and Dot
    const Graphics::Vector lightDir = Graphics::Normalize(lightpos);
    int blended = 0;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x) {
            Render::SurfaceHit hit;
            std::int32_t expected = day.pixel(x, y);
            if (Render::traceRay(float(x), float(y), projection, &hit)) {
                const std::int32_t night = nightBox.point(hit.u, hit.v);
                const float cosine = Graphics::Dot(lightDir, hit.normal);
                expected = 0;
                for (const int shift : {0, 8, 16}) {
                    const std::uint8_t channel = Render::nightBlend(std::uint8_t(day.pixel(x, y) >> shift),
                                                                    std::uint8_t(night >> shift), cosine);
                    expected |= std::int32_t(channel) << shift;
                }
                blended += expected != day.pixel(x, y);
            }
            QVERIFY2(image.pixel(x, y) == expected,
                     qPrintable(QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(image.pixel(x, y), 6, 16)
                                    .arg(expected, 6, 16)));
        }
    }
    QVERIFY(blended > 10000);
}

QTEST_GUILESS_MAIN(TestNightSide)
#include "tst_nightside.moc"
