// The pass with its shortcuts against the same pass through the kernel: the
// geometry its context keeps between passes (and which projection it keeps
// it for), the scenes and settings it leaves to the kernel, and random
// settings with the projection switched part way.
#include "passfixture.h"

#include "render/context.h"
#include "render/renderpass.h"
#include "render/sliderscale.h"
#include "render/spheregeometry.h"

#include <QTest>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

using namespace Pixels;
using namespace Render;
using PassFixture::makeHost;

Q_DECLARE_METATYPE(Render::Settings)

namespace {

// A pass's settings, its projection at the start, and what happens at a
// yield: nothing, or a switch of the projection after some columns.
struct Run {
    Settings settings;
    bool lens = false;
    int switchAfter = 0;
    std::function<void(HeadlessHost &, int)> atYield;
};

using PassFunction = std::function<PassResult(const Settings &, Host &)>;

// The pass with the shortcuts, keeping what it keeps in this context.
PassFunction passIn(Context &context)
{
    return [&context](const Settings &settings, Host &host) { return renderPass(settings, host, context); };
}

std::unique_ptr<HeadlessHost> render(const Run &run, const PassFunction &pass)
{
    auto host = makeHost();
    host->lens = run.lens;
    HeadlessHost *raw = host.get();
    host->onYield = [raw, &run](int columns) {
        if (run.switchAfter > 0 && columns == run.switchAfter)
            raw->lens = !raw->lens;
        if (run.atYield)
            run.atYield(*raw, columns);
    };
    pass(run.settings, *host);
    return host;
}

// The first pixel where the pass in this context and the kernel's pass
// differ, or empty.
QString differenceFromKernel(const Run &run, Context &context)
{
    const auto fast = render(run, passIn(context));
    const auto kernel = render(run, renderPassThroughKernel);
    for (int x = 0; x < ImageSize; ++x) {
        for (int y = 0; y < ImageSize; ++y) {
            if (fast->imageBox.pixel(x, y) != kernel->imageBox.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): 0x%3, through the kernel 0x%4")
                    .arg(x)
                    .arg(y)
                    .arg(fast->imageBox.pixel(x, y), 6, 16, QLatin1Char('0'))
                    .arg(kernel->imageBox.pixel(x, y), 6, 16, QLatin1Char('0'));
        }
    }
    return {};
}

Run lensRun(std::int16_t focalLength)
{
    Run run;
    run.lens = true;
    run.settings.lensfactor = lensFactorFor(focalLength);
    return run;
}

} // namespace

class TestFastPass : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptGeometryIsTracedOnce();
    void contextsKeepTheirOwnGeometry();
    void keptGeometryIsEachProjectionsOwn();
    void keptGeometryFollowsTheZoom();
    void keptGeometryFollowsTheLensFactor();
    void keptGeometryFollowsTheMode();
    void stoppedPassLeavesGeometryForTheNext();
    void geometryNotKeptIsTracedForEachColumn();
    void passInsideAYieldLeavesTheOuterPassAlone();
    void otherScenesGoThroughTheKernel_data();
    void otherScenesGoThroughTheKernel();
    void otherSettingsGoThroughTheKernel_data();
    void otherSettingsGoThroughTheKernel();
    void lensFactorOffTheSliderFaultsAsTheKernelDoes();
    void farLensFactorDrawsAndFaultsAsTheKernelDoes();
    void randomSettings();

private:
    // A fresh one for every test.
    std::unique_ptr<Context> context;
};

void TestFastPass::init()
{
    context = std::make_unique<Context>();
    Graphics::Objects[0].center.x = 0.0f;
    Graphics::Objects[0].center.y = 0.0f;
}

void TestFastPass::keptGeometryIsTracedOnce()
{
    // The first pass with a projection traces each of its columns, the
    // next finds them kept, and a pass with another projection traces its own
    const GeometryCache &cache = context->geometry();
    QVERIFY(context->keepsTracedGeometry());
    render(lensRun(72), passIn(*context));
    QCOMPARE(cache.tracedColumns(), std::uint64_t(256));
    render(lensRun(72), passIn(*context));
    QCOMPARE(cache.tracedColumns(), std::uint64_t(256));
    render(Run{}, passIn(*context));
    QCOMPARE(cache.tracedColumns(), std::uint64_t(512));
    render(lensRun(72), passIn(*context));
    QCOMPARE(cache.tracedColumns(), std::uint64_t(512));
}

void TestFastPass::contextsKeepTheirOwnGeometry()
{
    // Two owners' passes with the same projection: neither finds the
    // other's columns, each keeps its own, and one that stops keeping
    // leaves the other keeping
    Context other;
    render(lensRun(72), passIn(*context));
    QCOMPARE(other.geometry().tracedColumns(), std::uint64_t(0));
    render(lensRun(72), passIn(other));
    QCOMPARE(other.geometry().tracedColumns(), std::uint64_t(256));
    other.keepTracedGeometry(false);
    QVERIFY(context->keepsTracedGeometry());
    render(lensRun(72), passIn(*context));
    render(lensRun(72), passIn(other));
    QCOMPARE(context->geometry().tracedColumns(), std::uint64_t(256));
    QCOMPARE(other.geometry().tracedColumns(), std::uint64_t(512));

    // And each draws what the kernel draws
    for (Context *owner : {context.get(), &other}) {
        const QString difference = differenceFromKernel(lensRun(72), *owner);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestFastPass::keptGeometryIsEachProjectionsOwn()
{
    // Projections that differ only in the zoom, or only in the lens factor
    // (lens factors 0.95 and 1 at zoom 0 meet the sphere at normals one ulp
    // apart), or not at all, asked for in turns and more of them than the
    // cache keeps: each column must be that projection's own
    renderPass(Settings(), *makeHost(), *context);
    const float f1 = lensFactorFor(72);
    const float f095 = lensFactorFor(71);
    const Projection projections[] = {
        {true, f1, findzoom(f1)}, {true, f1, 0.0f}, {true, f095, 0.0f}, {false, f1, 0.0f},
        {true, f095, findzoom(f095)}, {true, lensFactorFor(0), 0.0f}, {true, f1, 0.0f},
    };
    std::vector<PixelGeometry> expected(ImageSize);
    for (int round = 0; round < 2; ++round) {
        for (const Projection &projection : projections) {
            const SphereView view(projection);
            for (int x = 0; x < ImageSize; x += 15) {
                view.traceColumn(x, expected.data());
                const PixelGeometry *kept = context->geometry().column(projection, x);
                QVERIFY2(std::memcmp(kept, expected.data(), sizeof(PixelGeometry) * ImageSize) == 0,
                         qPrintable(QStringLiteral("round %1, lens %2, f %3, zoom %4, column %5")
                                        .arg(round)
                                        .arg(projection.lens)
                                        .arg(double(projection.lensFactor))
                                        .arg(double(projection.zoom))
                                        .arg(x)));
            }
        }
    }
}

void TestFastPass::keptGeometryFollowsTheZoom()
{
    // A lens pass keeps the geometry of lens factor 1 at its zoom; a pass
    // started orthographically and switched to the lens view casts the rays
    // of lens factor 1 at zoom 0, and must not take the kept ones. Then the
    // other way round
    const Run lens = lensRun(72);
    Run switched;
    switched.switchAfter = 60;
    QVERIFY(differenceFromKernel(lens, *context).isEmpty());
    QString difference = differenceFromKernel(switched, *context);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = differenceFromKernel(lens, *context);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFastPass::keptGeometryFollowsTheLensFactor()
{
    // Lens factors one after the other, each pass with its own zoom or,
    // switched from the orthographic view after 40 columns, with zoom 0
    for (const std::int16_t focalLength : {72, 90, 72, 0, 100}) {
        for (const bool switched : {false, true}) {
            Run run = lensRun(focalLength);
            run.lens = !switched;
            run.switchAfter = switched ? 40 : 0;
            const QString difference = differenceFromKernel(run, *context);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("position %1%2: ").arg(focalLength).arg(switched ? ", switched" : "")
                                + difference));
        }
    }
}

void TestFastPass::keptGeometryFollowsTheMode()
{
    // Lens to orthographic half way, after both views' geometry is kept
    Run run = lensRun(80);
    run.switchAfter = 128;
    QVERIFY(differenceFromKernel(lensRun(80), *context).isEmpty());
    QVERIFY(differenceFromKernel(Run{}, *context).isEmpty());
    const QString difference = differenceFromKernel(run, *context);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFastPass::geometryNotKeptIsTracedForEachColumn()
{
    // With nothing kept (an owner drawing a single pass), every column is
    // its projection's own and traced again for every pass, passes draw
    // what the kernel draws, and keeping again afterwards keeps nothing
    // from before
    const float f1 = lensFactorFor(72);
    const Projection projections[] = {{false, f1, 0.0f}, {true, f1, findzoom(f1)}, {true, f1, 0.0f}};
    const auto checkColumns = [this, &projections](const char *when) {
        std::vector<PixelGeometry> expected(ImageSize);
        for (int x = 0; x < ImageSize; x += 5) {
            for (const Projection &projection : projections) {
                SphereView(projection).traceColumn(x, expected.data());
                const PixelGeometry *column = context->geometry().column(projection, x);
                QVERIFY2(std::memcmp(column, expected.data(), sizeof(PixelGeometry) * ImageSize) == 0,
                         qPrintable(QStringLiteral("%1: lens %2, zoom %3, column %4")
                                        .arg(QLatin1String(when))
                                        .arg(projection.lens)
                                        .arg(double(projection.zoom))
                                        .arg(x)));
            }
        }
    };

    renderPass(Settings(), *makeHost(), *context);
    context->keepTracedGeometry(false);
    QVERIFY(!context->keepsTracedGeometry());
    checkColumns("not kept");
    if (QTest::currentTestFailed())
        return;
    const std::uint64_t traced = context->geometry().tracedColumns();
    render(Run{}, passIn(*context));
    render(Run{}, passIn(*context));
    QCOMPARE(context->geometry().tracedColumns(), traced + 512);
    Run switched = lensRun(72);
    switched.switchAfter = 100;
    for (const Run &run : {Run(), lensRun(72), switched}) {
        const QString difference = differenceFromKernel(run, *context);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    context->keepTracedGeometry(true);
    checkColumns("kept again");
}

void TestFastPass::stoppedPassLeavesGeometryForTheNext()
{
    // A pass stopped after 100 columns keeps those; the next pass draws all
    // 256 as the kernel does
    Run stopped = lensRun(50);
    stopped.atYield = [](HeadlessHost &host, int columns) { host.stop = columns == 100; };
    const auto partial = render(stopped, passIn(*context));
    QCOMPARE(partial->yieldCount(), 100);
    const QString difference = differenceFromKernel(lensRun(50), *context);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFastPass::passInsideAYieldLeavesTheOuterPassAlone()
{
    // A host may run another pass from a yield (the window cannot, its
    // button is disabled); the inner pass, with its own gamma, projection
    // and tables, must not change what the outer one draws after it
    Run outer = lensRun(60);
    outer.settings.gammaValue = 37;
    outer.settings.phongValue = 2500;
    outer.atYield = [this](HeadlessHost &, int columns) {
        if (columns != 100)
            return;
        Run inner;
        inner.settings.gammaValue = 250;
        for (int k = 0; k < 5; ++k)
            render(inner, passIn(*context));
    };
    const QString difference = differenceFromKernel(outer, *context);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFastPass::otherScenesGoThroughTheKernel_data()
{
    // Entry 0 moved down, before the pass or from the yield after column 100
    // (the pass writes all of it but the centre's x and y)
    QTest::addColumn<int>("afterColumns");
    QTest::addColumn<bool>("lens");
    QTest::newRow("before the pass, orthographic") << 0 << false;
    QTest::newRow("before the pass, lens") << 0 << true;
    QTest::newRow("during the pass, orthographic") << 100 << false;
    QTest::newRow("during the pass, lens") << 100 << true;
}

void TestFastPass::otherScenesGoThroughTheKernel()
{
    QFETCH(int, afterColumns);
    QFETCH(bool, lens);
    Run run = lens ? lensRun(72) : Run{};
    run.atYield = [afterColumns](HeadlessHost &, int columns) {
        if (columns == afterColumns)
            Graphics::Objects[0].center.y = 0.25f;
    };
    const float startY = afterColumns == 0 ? 0.25f : 0.0f;

    Graphics::Objects[0].center.y = startY;
    const auto fast = render(run, passIn(*context));
    Graphics::Objects[0].center.y = startY;
    const auto kernel = render(run, renderPassThroughKernel);
    Graphics::Objects[0].center.y = 0.0f;
    const auto centred = render(lens ? lensRun(72) : Run{}, passIn(*context));

    QVERIFY(kernel->imageBox != centred->imageBox);
    QVERIFY(fast->imageBox == kernel->imageBox);
}

void TestFastPass::otherSettingsGoThroughTheKernel_data()
{
    // Values no slider gives, which the API takes all the same
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("lens");
    const auto with = [](auto change) {
        Settings settings;
        settings.lightColor = 0x00C08040;
        settings.phongValue = 250;
        change(settings);
        return settings;
    };
    QTest::newRow("a lens factor off the slider")
        << with([](Settings &s) { s.lensfactor = 1.2345f; }) << true;
    QTest::newRow("gamma 0 (an infinite exponent)") << with([](Settings &s) { s.gammaValue = 0; }) << false;
    QTest::newRow("gamma above the slider") << with([](Settings &s) { s.gammaValue = 777; }) << false;
    QTest::newRow("negative gamma") << with([](Settings &s) { s.gammaValue = -150; }) << true;
    QTest::newRow("negative power, even exponent") << with([](Settings &s) {
        s.intensityValue = -150;
        s.gammaValue = 50;
    }) << false;
    QTest::newRow("negative power, gamma 0.37") << with([](Settings &s) {
        s.intensityValue = -150;
        s.gammaValue = 37;
    }) << false;
    QTest::newRow("negative Phong exponent") << with([](Settings &s) { s.phongValue = -300; }) << true;
    QTest::newRow("power above the slider") << with([](Settings &s) {
        s.intensityValue = 30000;
        s.gammaValue = 400;
    }) << false;
}

void TestFastPass::otherSettingsGoThroughTheKernel()
{
    QFETCH(Settings, settings);
    QFETCH(bool, lens);
    Run run;
    run.settings = settings;
    run.lens = lens;
    const QString difference = differenceFromKernel(run, *context);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFastPass::lensFactorOffTheSliderFaultsAsTheKernelDoes()
{
    // A pass started orthographically with a NaN lens factor computes no
    // zoom; switched to the lens view, its rays start at (0, 0, NaN) and
    // the kernel faults in the next column
    Settings settings;
    settings.lensfactor = std::numeric_limits<float>::quiet_NaN();
    auto host = makeHost();
    host->onYield = [&](int columns) { host->lens = host->lens || columns == 30; };
    QVERIFY_THROWS_EXCEPTION(Graphics::Fault, renderPass(settings, *host, *context));
    QCOMPARE(host->yieldCount(), 30);
    QVERIFY(host->renderEnabled);
}

void TestFastPass::farLensFactorDrawsAndFaultsAsTheKernelDoes()
{
    // A lens factor of about 4927, which no slider gives: findzoom finds a
    // zoom of 1.5, so the rays of column 0 graze the sphere's rim, and at
    // row 70 one meets it at x = -1, where ArcSin faults, with the rows
    // above already drawn. The pass must draw as far and fault there too
    Settings settings;
    settings.lensfactor = std::bit_cast<float>(0x4599f79fu);
    const auto runOnce = [&](const PassFunction &pass) {
        auto host = makeHost();
        host->lens = true;
        bool faulted = false;
        try {
            pass(settings, *host);
        } catch (const Graphics::Fault &) {
            faulted = true;
        }
        return std::make_pair(faulted, host->imageBox);
    };
    const auto [kernelFaulted, kernelImage] = runOnce(renderPassThroughKernel);
    const auto [fastFaulted, fastImage] = runOnce(passIn(*context));
    QVERIFY(kernelFaulted);
    QVERIFY(fastFaulted);
    QVERIFY(kernelImage != Raster(ImageBackground));
    QVERIFY(fastImage == kernelImage);
}

void TestFastPass::randomSettings()
{
    // Slider positions at random, each pass started in either view and
    // switched or not part way; seeded, so a failure names a replayable run
    const std::uint32_t seed = 20240613;
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 40; ++round) {
        Run run;
        run.settings.lightColor = pick(0, 0x00FFFFFF);
        run.settings.gammaValue = static_cast<std::int16_t>(pick(1, 500));
        run.settings.intensityValue = static_cast<std::int16_t>(pick(0, 1000));
        run.settings.phongValue = static_cast<std::int16_t>(pick(0, 5000));
        run.settings.lightpos = lightposFor(static_cast<std::int16_t>(pick(-180, 180)), static_cast<std::int16_t>(pick(-180, 180)));
        run.settings.lensfactor = lensFactorFor(static_cast<std::int16_t>(pick(Sliders::FocalLength.minimum, Sliders::FocalLength.maximum)));
        run.lens = pick(0, 1) == 1;
        run.switchAfter = pick(0, 2) == 0 ? pick(1, 255) : 0;
        if (pick(0, 3) == 0)
            context->geometry().forget();
        const QString difference = differenceFromKernel(run, *context);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("seed %1, round %2: ").arg(seed).arg(round) + difference));
    }
}

QTEST_APPLESS_MAIN(TestFastPass)
#include "tst_fastpass.moc"
