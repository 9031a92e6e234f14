// What a whole render pass draws: the disc, hand-worked pixels, the flat disc
// at Phong 0, a light from behind or the side, saturation and the object
// table it sets up.
#include "passfixture.h"

#include "support/floatbits.h"
#include "render/context.h"
#include "render/renderpass.h"

#include <QTest>

#include <cstring>

Q_DECLARE_METATYPE(Graphics::Vector)

using namespace Pixels;
using namespace Render;
using PassFixture::insideDisc;
using PassFixture::makeHost;

class TestRenderImage : public QObject
{
    Q_OBJECT

private slots:
    void litDiscAtStartup();
    void litPixelIsTexelTimesShading_data();
    void litPixelIsTexelTimesShading();
    void phongZeroSamplesTheTexel_data();
    void phongZeroSamplesTheTexel();
    void phongZeroRowsReadTheirOwnTextureRow();
    void flatDisc_data();
    void flatDisc();
    void powerZeroIsAllBlack();
    void lightFromBehindOrSide_data();
    void lightFromBehindOrSide();
    void brightSettingsSaturateWithoutFault();
    void objectTableSetUpAtEveryStart();

private:
    // What this test's passes keep between them.
    Context context;
};

void TestRenderImage::litDiscAtStartup()
{
    Render::Settings settings;
    auto host = makeHost();
    host->textureBox.fill(0x00FFFFFF);
    QCOMPARE(renderPass(settings, *host, context), PassResult::Finished);

    // Exactly the pixels inside the disc are lit; every other one, the
    // border included, is black (not the box's background)
    int lit = 0;
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            const std::int32_t pixel = host->imageBox.pixel(x, y);
            if (pixel != 0)
                ++lit;
            if ((pixel != 0) != insideDisc(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is 0x%3").arg(x).arg(y).arg(pixel, 0, 16)));
        }
    }
    QCOMPARE(lit, 51040);
    for (int i = 0; i < ImageSize; ++i) {
        QCOMPARE(host->imageBox.pixel(i, 0), 0);
        QCOMPARE(host->imageBox.pixel(i, 255), 0);
        QCOMPARE(host->imageBox.pixel(0, i), 0);
        QCOMPARE(host->imageBox.pixel(255, i), 0);
    }
}

void TestRenderImage::litPixelIsTexelTimesShading_data()
{
    // Start-up settings with the coordinate texture (red i, green j, blue
    // 0x80). With the light at (0, 0, -1), s = -N.z = 1 - P.z; each channel is
    // the texel byte times s, rounded. Worked out per pixel:
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");
    // P = (-1/255, -1/255, 1.5378e-5), s = 0.99998; texel (127, 127):
    // 127 s = 126.998 -> 127, 128 s = 127.998 -> 128.
    QTest::newRow("near the centre") << 127 << 127 << 0x00807F7F;
    // P.z = 0.132854, s = 0.867146; texel (128, 64): 111.0, 55.5 -> 55, 111.0.
    QTest::newRow("upper half") << 128 << 64 << 0x006F376F;
    // At the left rim: P.x = -0.992157, s = 0.124937, u = 10.17; texel
    // (10, 127): 1.249 -> 1, 15.87 -> 16, 15.99 -> 16.
    QTest::newRow("left rim") << 1 << 127 << 0x00101001;
    // At the right rim: s = 0.124937, u = 244.83; texel (245, 128).
    QTest::newRow("right rim") << 254 << 128 << 0x0010101F;
    // At the top: s = 0.124937, v = 1 (0.99999994 rounds to pixel 1).
    QTest::newRow("top rim") << 128 << 1 << 0x00100010;
    // P = (0.568627, 0.803922, 0.825722), s = 0.174278, u = 176.595 -> 177:
    // 30.85 -> 31, 40.08 -> 40, 22.31 -> 22.
    QTest::newRow("lower right") << 200 << 230 << 0x0016281F;
    // P = (-0.686275, -0.294118, 0.334777), s = 0.665223, u = 66.106 -> 66.
    QTest::newRow("upper left") << 40 << 90 << 0x00553C2C;
    QTest::newRow("miss beside the rim") << 0 << 127 << 0;
}

void TestRenderImage::litPixelIsTexelTimesShading()
{
    Render::Settings settings;
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);
    auto host = makeHost();
    renderPass(settings, *host, context);
    QCOMPARE(host->imageBox.pixel(x, y), expected);
}

void TestRenderImage::phongZeroSamplesTheTexel_data()
{
    // At Phong 0 every lit point has s = 1, so a pixel shows the texel it
    // read. u = (2 asin(P.x) / 3.1415 + 1) * 127.5 and v = (P.y + 1) * 127.5,
    // each rounded to the nearest pixel.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("j");
    QTest::newRow("near the centre") << 127 << 127 << 127 << 127;
    QTest::newRow("left rim, u = 10.17") << 1 << 127 << 10 << 127;
    QTest::newRow("right rim, u = 244.83") << 254 << 128 << 245 << 128;
    QTest::newRow("lower right, u = 176.60") << 200 << 230 << 177 << 230;
    QTest::newRow("upper left, u = 66.11") << 40 << 90 << 66 << 90;
}

void TestRenderImage::phongZeroSamplesTheTexel()
{
    Render::Settings settings;
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, i);
    QFETCH(int, j);
    auto host = makeHost();
    settings.phongValue = 0;
    renderPass(settings, *host, context);
    QCOMPARE(host->imageBox.pixel(x, y), PassFixture::coordinateTexel(i, j));
}

void TestRenderImage::phongZeroRowsReadTheirOwnTextureRow()
{
    Render::Settings settings;
    // Orthographically P.y is the ray's b, so v lands on row y itself, and u
    // grows from left to right along every row.
    auto host = makeHost();
    settings.phongValue = 0;
    renderPass(settings, *host, context);
    for (int y = 0; y < ImageSize; ++y) {
        int lastColumn = -1;
        for (int x = 0; x < ImageSize; ++x) {
            const std::int32_t pixel = host->imageBox.pixel(x, y);
            if (!insideDisc(x, y)) {
                QCOMPARE(pixel, 0);
                continue;
            }
            QCOMPARE(pixel >> 8, y | 0x80 << 8);
            QVERIFY2((pixel & 0xFF) >= lastColumn, qPrintable(QStringLiteral("row %1, column %2").arg(y).arg(x)));
            lastColumn = pixel & 0xFF;
        }
    }
}

void TestRenderImage::flatDisc_data()
{
    // Phong 0 and a one-colour texture: every lit pixel is
    // (light * texel * power) ^ (1 / gamma) per channel.
    QTest::addColumn<int>("light");
    QTest::addColumn<int>("texel");
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("gamma");
    QTest::addColumn<int>("expected");
    QTest::newRow("texel as it is") << 0x00FFFFFF << 0x00336699 << 100 << 100 << 0x00336699;
    // 0.5 * 255 = 127.5 goes to the even 128
    QTest::newRow("half power, tie to even") << 0x00FFFFFF << 0x000000FF << 50 << 100 << 0x00000080;
    QTest::newRow("over 1 clamps to 255") << 0x00808080 << 0x00FFFFFF << 200 << 100 << 0x00FFFFFF;
    // sqrt(64 / 255) * 255 = 127.75
    QTest::newRow("gamma 2") << 0x00FFFFFF << 0x00404040 << 100 << 200 << 0x00808080;
    // green (128 / 255)^2 * 255 = 64.25; blue 0 stays 0
    QTest::newRow("gamma 0.5, coloured light") << 0x000080FF << 0x00FFFFFF << 100 << 50 << 0x000040FF;
    // red (192 * 192 / 255^2 * 1.5)^(1 / 0.37) * 255 = 164.6, green 6.7, blue 0.79
    QTest::newRow("everything at once") << 0x002040C0 << 0x00A0B0C0 << 150 << 37 << 0x000107A5;
    // (1 / 255 * 10)^100 underflows to 0, (1 * 10)^100 overflows to 255
    QTest::newRow("power 10, gamma 0.01, dim") << 0x00FFFFFF << 0x00010101 << 1000 << 1 << 0;
    QTest::newRow("power 10, gamma 0.01, red") << 0x00FFFFFF << 0x000000FF << 1000 << 1 << 0x000000FF;
}

void TestRenderImage::flatDisc()
{
    Render::Settings settings;
    QFETCH(int, light);
    QFETCH(int, texel);
    QFETCH(int, power);
    QFETCH(int, gamma);
    QFETCH(int, expected);
    auto host = makeHost();
    host->textureBox.fill(texel);
    settings.lightColor = light;
    settings.intensityValue = static_cast<std::int16_t>(power);
    settings.gammaValue = static_cast<std::int16_t>(gamma);
    settings.phongValue = 0;
    renderPass(settings, *host, context);

    // The same colour right to the rim, no shading
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x)
            QCOMPARE(host->imageBox.pixel(x, y), insideDisc(x, y) ? expected : 0);
    }
}

void TestRenderImage::powerZeroIsAllBlack()
{
    Render::Settings settings;
    auto host = makeHost();
    host->textureBox.fill(0x00FFFFFF);
    settings.intensityValue = 0;
    settings.gammaValue = 1;
    renderPass(settings, *host, context);
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x)
            QCOMPARE(host->imageBox.pixel(x, y), 0);
    }
}

void TestRenderImage::lightFromBehindOrSide_data()
{
    // A point whose normal faces away from the light (Dot <= 0) is black
    // although its ray hits the sphere.
    QTest::addColumn<Graphics::Vector>("lightpos");
    QTest::addColumn<int>("firstLitColumn");
    QTest::newRow("from behind") << Graphics::MakeVector(0.0f, 0.0f, 1.0f) << 256;
    // N.x = P.x < 0 on columns 0 ... 127 (a = -1/255 at 127)
    QTest::newRow("from the right") << Graphics::MakeVector(1.0f, 0.0f, 0.0f) << 128;
    QTest::newRow("from the front") << Graphics::MakeVector(0.0f, 0.0f, -1.0f) << 0;
}

void TestRenderImage::lightFromBehindOrSide()
{
    Render::Settings settings;
    QFETCH(Graphics::Vector, lightpos);
    QFETCH(int, firstLitColumn);
    auto host = makeHost();
    host->textureBox.fill(0x00FFFFFF);
    settings.lightpos = lightpos;
    renderPass(settings, *host, context);
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            const bool lit = insideDisc(x, y) && x >= firstLitColumn;
            QVERIFY2((host->imageBox.pixel(x, y) != 0) == lit,
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestRenderImage::brightSettingsSaturateWithoutFault()
{
    Render::Settings settings;
    // Power 10, gamma 0.01: a channel of (s * 10)^100 reaches 1e100, beyond
    // float32; it becomes 255 and the pass goes on.
    auto host = makeHost();
    host->textureBox.fill(0x00FFFFFF);
    settings.intensityValue = 1000;
    settings.gammaValue = 1;
    PassResult result = PassResult::Stopped;
    try {
        result = renderPass(settings, *host, context);
    } catch (const std::exception &fault) {
        QFAIL(fault.what());
    }
    QCOMPARE(result, PassResult::Finished);
    QCOMPARE(host->imageBox.pixel(127, 127), 0x00FFFFFF);

    // Where s * 10 > 1 the pixel is white; 50,584 of them (worked out
    // independently); the rest of the disc fades to black within a few
    // pixels of the rim, always grey
    int white = 0;
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            const std::int32_t pixel = host->imageBox.pixel(x, y);
            white += pixel == 0x00FFFFFF;
            QCOMPARE(pixel, (pixel & 0xFF) * 0x00010101);
        }
    }
    QCOMPARE(white, 50584);
}

void TestRenderImage::objectTableSetUpAtEveryStart()
{
    Render::Settings settings;
    auto clean = makeHost();
    renderPass(settings, *clean, context);

    // Spoil entry 0; the pass writes the centre's z, the radius, the colour
    // and the scale, but not the centre's x and y
    Graphics::SceneObject &sphere = Graphics::Objects[0];
    sphere.center.z = 5.0f;
    sphere.radius = 3.0f;
    sphere.scale = Graphics::MakeVector(2.0f, 0.5f, 4.0f);
    sphere.color = Graphics::MakeColor(0.0f, 0.0f, 0.0f);
    auto host = makeHost();
    renderPass(settings, *host, context);
    QVERIFY(host->imageBox == clean->imageBox);
    COMPARE_BITS(sphere.center.x, 0.0f);
    COMPARE_BITS(sphere.center.y, 0.0f);
    COMPARE_BITS(sphere.center.z, 1.0f);
    COMPARE_BITS(sphere.radius, 1.0f);
    COMPARE_BITS(sphere.scale.x, 1.0f);
    COMPARE_BITS(sphere.scale.y, 1.0f);
    COMPARE_BITS(sphere.scale.z, 1.0f);
    COMPARE_BITS(sphere.color.r, 1.0f);
    COMPARE_BITS(sphere.color.g, 1.0f);
    COMPARE_BITS(sphere.color.b, 1.0f);

    // No other entry is written
    for (int i = 1; i < Graphics::ObjectCount; ++i) {
        const Graphics::SceneObject zero{};
        QVERIFY(std::memcmp(&Graphics::Objects[i], &zero, sizeof zero) == 0);
    }
}

QTEST_APPLESS_MAIN(TestRenderImage)
#include "tst_renderimage.moc"
