// How a pass runs against its host: what it reads once and what it reads
// live, the order of the pixels, the yields, the button, a stop request and
// changes made between columns.
#include "passfixture.h"

#include "render/context.h"
#include "render/renderpass.h"

#include <QTest>

#include <stdexcept>
#include <vector>

using namespace Pixels;
using namespace Render;
using PassFixture::makeHost;

namespace {

// Logs what the pass asks of it, and checks at every yield that the pass
// has drawn exactly the columns before it.
class RecordingHost final : public Host
{
public:
    QStringList calls;               // every call up to the first yield
    std::vector<int> drawnAtYield;   // the column each yield names
    QStringList orderFaults;         // columns drawn early or left undrawn
    int lensReads = 0;
    bool lens = false;

    bool lensSelected() override
    {
        ++lensReads;
        log("lensSelected");
        return lens;
    }
    void setRenderEnabled(bool enabled) override { log(enabled ? "enable" : "disable"); }
    const Raster &texture() override
    {
        log("texture");
        return textureBox;
    }
    Raster &image() override
    {
        log("image");
        return imageBox;
    }
    void doEvents(int column) override
    {
        yielded = true;
        drawnAtYield.push_back(column);
        // The image box starts dark blue, which no pixel of this pass is
        // drawn as: black misses and grey lit pixels
        for (int x = 0; x < ImageSize; ++x) {
            int undrawn = 0;
            for (int y = 0; y < ImageSize; ++y)
                undrawn += imageBox.pixel(x, y) == ImageBackground;
            const int expected = x <= column ? 0 : ImageSize;
            if (undrawn != expected)
                orderFaults.append(QStringLiteral("at the yield after column %1, column %2 has %3 undrawn pixels")
                                       .arg(column)
                                       .arg(x)
                                       .arg(undrawn));
        }
    }

private:
    void log(const char *call)
    {
        if (!yielded)
            calls.append(QString::fromLatin1(call));
    }
    bool yielded = false;
    Raster textureBox{0x00FFFFFF};
    Raster imageBox{ImageBackground};
};

// The columns from..to-1 of two rasters are equal.
bool columnsEqual(const Raster &a, const Raster &b, int from, int to)
{
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < ImageSize; ++y) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

std::unique_ptr<HeadlessHost> renderedWith(bool lens)
{
    Render::Settings settings;
    auto host = makeHost();
    host->lens = lens;
    Context context;
    renderPass(settings, *host, context);
    return host;
}

} // namespace

class TestPassFlow : public QObject
{
    Q_OBJECT

private slots:
    void readsTheHostAtColumnBoundaries_data();
    void readsTheHostAtColumnBoundaries();
    void everyColumnDrawnBeforeItsYield();
    void buttonDisabledForThePass();
    void buttonEnabledAgainAfterAFault();
    void orthographicToLensMidPass_data();
    void orthographicToLensMidPass();
    void lensToOrthographicMidPass_data();
    void lensToOrthographicMidPass();
    void textureChangeColoursOnlyLaterColumns();
    void settingsChangedMidPassAreIgnored_data();
    void settingsChangedMidPassAreIgnored();
    void stopsAtAColumnBoundary_data();
    void stopsAtAColumnBoundary();

private:
    // What this test's passes keep between them.
    Context context;
};

void TestPassFlow::readsTheHostAtColumnBoundaries_data()
{
    QTest::addColumn<bool>("lens");
    QTest::newRow("orthographic") << false;
    QTest::newRow("lens") << true;
}

void TestPassFlow::readsTheHostAtColumnBoundaries()
{
    // The button first, then the projection for the zoom; before each
    // column the projection and the two boxes again, never within one
    QFETCH(bool, lens);
    RecordingHost host;
    host.lens = lens;
    renderPass(Settings(), host, context);
    const QStringList expected = {"disable", "lensSelected", "lensSelected", "texture", "image"};
    QCOMPARE(host.calls, expected);
    QCOMPARE(host.lensReads, 1 + 256);
}

void TestPassFlow::everyColumnDrawnBeforeItsYield()
{
    RecordingHost host;
    renderPass(Settings(), host, context);
    QCOMPARE(int(host.drawnAtYield.size()), 256);
    for (int k = 0; k < 256; ++k)
        QCOMPARE(host.drawnAtYield[std::size_t(k)], k);
    QVERIFY2(host.orderFaults.isEmpty(), qPrintable(host.orderFaults.join(QLatin1Char('\n'))));
}

void TestPassFlow::buttonDisabledForThePass()
{
    Render::Settings settings;
    auto host = makeHost();
    QList<bool> enabledAtYield;
    host->onYield = [&](int) { enabledAtYield.append(host->renderEnabled); };
    renderPass(settings, *host, context);
    QCOMPARE(enabledAtYield.size(), 256);
    QVERIFY(!enabledAtYield.contains(true));
    QVERIFY(host->renderEnabled);
}

void TestPassFlow::buttonEnabledAgainAfterAFault()
{
    Render::Settings settings;
    // A zero light direction cannot be normalised: the kernel faults, and
    // the button must not stay disabled
    auto host = makeHost();
    settings.lightpos = Graphics::MakeVector(0.0f, 0.0f, 0.0f);
    QVERIFY_THROWS_EXCEPTION(Graphics::Fault, renderPass(settings, *host, context));
    QVERIFY(host->renderEnabled);
}

void TestPassFlow::orthographicToLensMidPass_data()
{
    QTest::addColumn<int>("switchAfter");
    QTest::newRow("after the first column") << 1;
    QTest::newRow("half way") << 128;
    QTest::newRow("before the last column") << 255;
}

void TestPassFlow::orthographicToLensMidPass()
{
    Render::Settings settings;
    // Started orthographic, the zoom is 0: every lens ray then runs along z,
    // meets the sphere at (0, 0, 0) with N = (0, 0, -1) and s = 1, and reads
    // the texel at (127.5, 127.5), which is pixel (128, 128)
    QFETCH(int, switchAfter);
    auto host = makeHost();
    host->onYield = [&](int columns) {
        if (columns == switchAfter)
            host->lens = true;
    };
    renderPass(settings, *host, context);

    const auto orthographic = renderedWith(false);
    QVERIFY(columnsEqual(host->imageBox, orthographic->imageBox, 0, switchAfter));
    for (int x = switchAfter; x < ImageSize; ++x) {
        for (int y = 0; y < ImageSize; ++y)
            QCOMPARE(host->imageBox.pixel(x, y), PassFixture::coordinateTexel(128, 128));
    }
}

void TestPassFlow::lensToOrthographicMidPass_data()
{
    orthographicToLensMidPass_data();
}

void TestPassFlow::lensToOrthographicMidPass()
{
    Render::Settings settings;
    QFETCH(int, switchAfter);
    auto host = makeHost();
    host->lens = true;
    host->onYield = [&](int columns) {
        if (columns == switchAfter)
            host->lens = false;
    };
    renderPass(settings, *host, context);

    const auto lens = renderedWith(true);
    const auto orthographic = renderedWith(false);
    QVERIFY(!columnsEqual(lens->imageBox, orthographic->imageBox, 0, ImageSize));
    QVERIFY(columnsEqual(host->imageBox, lens->imageBox, 0, switchAfter));
    QVERIFY(columnsEqual(host->imageBox, orthographic->imageBox, switchAfter, ImageSize));
}

void TestPassFlow::textureChangeColoursOnlyLaterColumns()
{
    Render::Settings settings;
    const int switchAfter = 100;
    Raster other;
    for (int j = 0; j < ImageSize; ++j) {
        for (int i = 0; i < ImageSize; ++i)
            other.setPixel(i, j, 0x00FFFFFF - PassFixture::coordinateTexel(i, j));
    }

    auto host = makeHost();
    host->onYield = [&](int columns) {
        if (columns == switchAfter)
            host->textureBox = other;
    };
    renderPass(settings, *host, context);

    const auto before = renderedWith(false);
    auto after = makeHost();
    after->textureBox = other;
    renderPass(settings, *after, context);
    QVERIFY(!columnsEqual(before->imageBox, after->imageBox, switchAfter, ImageSize));
    QVERIFY(columnsEqual(host->imageBox, before->imageBox, 0, switchAfter));
    QVERIFY(columnsEqual(host->imageBox, after->imageBox, switchAfter, ImageSize));
}

void TestPassFlow::settingsChangedMidPassAreIgnored_data()
{
    QTest::addColumn<bool>("lens");
    QTest::newRow("orthographic") << false;
    QTest::newRow("lens") << true;
}

void TestPassFlow::settingsChangedMidPassAreIgnored()
{
    // The caller's settings change under the running pass, which must have
    // taken its own copy at the start
    QFETCH(bool, lens);
    Render::Settings settings;
    auto host = makeHost();
    host->lens = lens;
    host->onYield = [&](int columns) {
        if (columns != 50)
            return;
        settings.lightColor = 0x000000FF;
        settings.gammaValue = 37;
        settings.intensityValue = 500;
        settings.phongValue = 0;
        settings.lightpos = Graphics::MakeVector(1.0f, 0.0f, 0.0f);
        settings.lensfactor = 60.0f;
    };
    renderPass(settings, *host, context);
    QVERIFY(host->imageBox == renderedWith(lens)->imageBox);
}

void TestPassFlow::stopsAtAColumnBoundary_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::newRow("after the first column") << 1;
    QTest::newRow("half way") << 128;
    QTest::newRow("before the last column") << 255;
}

void TestPassFlow::stopsAtAColumnBoundary()
{
    Render::Settings settings;
    QFETCH(int, stopAfter);
    auto host = makeHost();
    host->onYield = [&](int columns) { host->stop = columns == stopAfter; };
    QCOMPARE(renderPass(settings, *host, context), PassResult::Stopped);
    QCOMPARE(host->yieldCount(), stopAfter);
    QVERIFY(host->renderEnabled);

    // Finished columns as drawn; the rest keep the box's background
    QVERIFY(columnsEqual(host->imageBox, renderedWith(false)->imageBox, 0, stopAfter));
    QVERIFY(columnsEqual(host->imageBox, Raster(ImageBackground), stopAfter, ImageSize));
}

QTEST_APPLESS_MAIN(TestPassFlow)
#include "tst_passflow.moc"
