// How a pass runs against its host: what it reads once and what it reads
// live, the order of the pixels, the yields, the button, a stop request and
// changes made between columns.
#include "passfixture.h"

#include "render/renderpass.h"

#include <QtTest>

#include <stdexcept>
#include <vector>

using namespace Render;
using PassFixture::makeHost;

namespace {

// Logs the start-up reads and counts the per-pixel calls.
class RecordingHost final : public Host
{
public:
    QStringList startReads;      // every call up to the first pixel
    std::vector<int> psetOrder;  // x * 256 + y of every PSet
    int lensReads = 0;
    int texelReads = 0;
    int yields = 0;

    std::int32_t lightColor() override
    {
        log("lightColor");
        return 0x00FFFFFF;
    }
    std::int16_t gammaValue() override
    {
        log("gammaValue");
        return 100;
    }
    std::int16_t intensityValue() override
    {
        log("intensityValue");
        return 100;
    }
    Graphics::Vector lightpos() override
    {
        log("lightpos");
        return Graphics::MakeVector(0.0f, 0.0f, -1.0f);
    }
    float lensfactor() override
    {
        log("lensfactor");
        return 1.0f;
    }
    std::int16_t phongValue() override
    {
        log("phongValue");
        return 100;
    }
    bool lensSelected() override
    {
        ++lensReads;
        log("lensSelected");
        return lens;
    }
    void setRenderEnabled(bool enabled) override { log(enabled ? "enable" : "disable"); }
    std::int32_t texturePoint(float, float) override
    {
        ++texelReads;
        return 0x00FFFFFF;
    }
    void imagePSet(float x, float y, std::int32_t) override
    {
        pixelsStarted = true;
        psetOrder.push_back(int(x) * 256 + int(y));
    }
    void doEvents() override { ++yields; }

    bool lens = false;

private:
    void log(const char *call)
    {
        if (!pixelsStarted)
            startReads.append(QString::fromLatin1(call));
    }
    bool pixelsStarted = false;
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
    auto host = makeHost();
    host->lens = lens;
    renderPass(*host);
    return host;
}

} // namespace

class TestPassFlow : public QObject
{
    Q_OBJECT

private slots:
    void readsSettingsOnceInOrder_data();
    void readsSettingsOnceInOrder();
    void everyPixelOnceInColumnOrder();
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
};

void TestPassFlow::readsSettingsOnceInOrder_data()
{
    QTest::addColumn<bool>("lens");
    QTest::newRow("orthographic") << false;
    QTest::newRow("lens") << true;
}

void TestPassFlow::readsSettingsOnceInOrder()
{
    QFETCH(bool, lens);
    RecordingHost host;
    host.lens = lens;
    renderPass(host);

    // The light colour, then the button, then the sliders and window values;
    // the projection once at the start and then once for each pixel
    const QStringList expected = {
        "lightColor", "disable", "gammaValue", "intensityValue", "lightpos",
        "lensfactor", "lensSelected", "phongValue", "lensSelected"};
    QCOMPARE(host.startReads, expected);
    QCOMPARE(host.lensReads, 1 + 65536);
}

void TestPassFlow::everyPixelOnceInColumnOrder()
{
    RecordingHost host;
    renderPass(host);
    QCOMPARE(int(host.psetOrder.size()), 65536);
    for (int k = 0; k < 65536; ++k)
        QCOMPARE(host.psetOrder[std::size_t(k)], k);
    QCOMPARE(host.texelReads, 51040);
    QCOMPARE(host.yields, 256);
}

void TestPassFlow::buttonDisabledForThePass()
{
    auto host = makeHost();
    QList<bool> enabledAtYield;
    host->onYield = [&](int) { enabledAtYield.append(host->renderEnabled); };
    renderPass(*host);
    QCOMPARE(enabledAtYield.size(), 256);
    QVERIFY(!enabledAtYield.contains(true));
    QVERIFY(host->renderEnabled);
}

void TestPassFlow::buttonEnabledAgainAfterAFault()
{
    // A zero light direction cannot be normalised: the kernel faults, and
    // the button must not stay disabled
    auto host = makeHost();
    host->settings.lightpos = Graphics::MakeVector(0.0f, 0.0f, 0.0f);
    QVERIFY_THROWS_EXCEPTION(Graphics::Fault, renderPass(*host));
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
    // Started orthographic, the zoom is 0: every lens ray then runs along z,
    // meets the sphere at (0, 0, 0) with N = (0, 0, -1) and s = 1, and reads
    // the texel at (127.5, 127.5), which is pixel (128, 128)
    QFETCH(int, switchAfter);
    auto host = makeHost();
    host->onYield = [&](int columns) {
        if (columns == switchAfter)
            host->lens = true;
    };
    renderPass(*host);

    const auto orthographic = renderedWith(false);
    QVERIFY(columnsEqual(host->image, orthographic->image, 0, switchAfter));
    for (int x = switchAfter; x < ImageSize; ++x) {
        for (int y = 0; y < ImageSize; ++y)
            QCOMPARE(host->image.pixel(x, y), PassFixture::coordinateTexel(128, 128));
    }
}

void TestPassFlow::lensToOrthographicMidPass_data()
{
    orthographicToLensMidPass_data();
}

void TestPassFlow::lensToOrthographicMidPass()
{
    QFETCH(int, switchAfter);
    auto host = makeHost();
    host->lens = true;
    host->onYield = [&](int columns) {
        if (columns == switchAfter)
            host->lens = false;
    };
    renderPass(*host);

    const auto lens = renderedWith(true);
    const auto orthographic = renderedWith(false);
    QVERIFY(!columnsEqual(lens->image, orthographic->image, 0, ImageSize));
    QVERIFY(columnsEqual(host->image, lens->image, 0, switchAfter));
    QVERIFY(columnsEqual(host->image, orthographic->image, switchAfter, ImageSize));
}

void TestPassFlow::textureChangeColoursOnlyLaterColumns()
{
    const int switchAfter = 100;
    Raster other;
    for (int j = 0; j < ImageSize; ++j) {
        for (int i = 0; i < ImageSize; ++i)
            other.setPixel(i, j, 0x00FFFFFF - PassFixture::coordinateTexel(i, j));
    }

    auto host = makeHost();
    host->onYield = [&](int columns) {
        if (columns == switchAfter)
            host->texture = other;
    };
    renderPass(*host);

    const auto before = renderedWith(false);
    auto after = makeHost();
    after->texture = other;
    renderPass(*after);
    QVERIFY(!columnsEqual(before->image, after->image, switchAfter, ImageSize));
    QVERIFY(columnsEqual(host->image, before->image, 0, switchAfter));
    QVERIFY(columnsEqual(host->image, after->image, switchAfter, ImageSize));
}

void TestPassFlow::settingsChangedMidPassAreIgnored_data()
{
    QTest::addColumn<bool>("lens");
    QTest::newRow("orthographic") << false;
    QTest::newRow("lens") << true;
}

void TestPassFlow::settingsChangedMidPassAreIgnored()
{
    QFETCH(bool, lens);
    auto host = makeHost();
    host->lens = lens;
    host->onYield = [&](int columns) {
        if (columns != 50)
            return;
        host->settings.lightColor = 0x000000FF;
        host->settings.gammaValue = 37;
        host->settings.intensityValue = 500;
        host->settings.phongValue = 0;
        host->settings.lightpos = Graphics::MakeVector(1.0f, 0.0f, 0.0f);
        host->settings.lensfactor = 60.0f;
    };
    renderPass(*host);
    QVERIFY(host->image == renderedWith(lens)->image);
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
    QFETCH(int, stopAfter);
    auto host = makeHost();
    host->onYield = [&](int columns) { host->stop = columns == stopAfter; };
    QCOMPARE(renderPass(*host), PassResult::Stopped);
    QCOMPARE(host->yieldCount(), stopAfter);
    QVERIFY(host->renderEnabled);

    // Finished columns as drawn; the rest keep the box's background
    QVERIFY(columnsEqual(host->image, renderedWith(false)->image, 0, stopAfter));
    QVERIFY(columnsEqual(host->image, Raster(ImageBackground), stopAfter, ImageSize));
}

QTEST_APPLESS_MAIN(TestPassFlow)
#include "tst_passflow.moc"
