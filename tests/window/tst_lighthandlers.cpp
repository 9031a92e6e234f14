#include "handlerstate.h"
#include "support/testseed.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

namespace {

// The light direction by the window's own rule, worked out here again:
// degrees as float32, / 180 * 3.1415 in double, the latitude negated as a
// whole number (so latitude 0 gives sin A = +0 and x keeps the sign of
// sin B); sines and cosines and each product rounded to float32.
Graphics::Vector expectedLightpos(int lat, int lon)
{
    const double a = (double(static_cast<float>(-lat)) / 180.0) * 3.1415;
    const double b = (double(static_cast<float>(lon)) / 180.0) * 3.1415;
    const float cosA = static_cast<float>(std::cos(a));
    const float sinA = static_cast<float>(std::sin(a));
    const float cosB = static_cast<float>(std::cos(b));
    const float sinB = static_cast<float>(std::sin(b));
    return {static_cast<float>(double(sinB) * double(sinA)), static_cast<float>(double(sinB) * double(cosA)),
            -cosB, 0.0f};
}

} // namespace

class TestLightHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void compassCaption_data();
    void compassCaption();
    void shadowCaption_data();
    void shadowCaption();
    void lightpos_data();
    void lightpos();
    void lightColour();
    void lightColourFollowsEverySlider();
    void lightColourWithAnUnknownIndex();

private:
    std::unique_ptr<Form1> form;
};

void TestLightHandlers::init()
{
    form = std::make_unique<Form1>();
}

void TestLightHandlers::cleanup()
{
    form.reset();
}

void TestLightHandlers::compassCaption_data()
{
    QTest::addColumn<int>("latitude");
    QTest::addColumn<QString>("caption");

    QTest::newRow("-180") << -180 << "Lighting Angle: S, 180'";
    QTest::newRow("-179") << -179 << "Lighting Angle: SW, 179'";
    QTest::newRow("-135") << -135 << "Lighting Angle: SW, 135'";
    QTest::newRow("-91") << -91 << "Lighting Angle: SW, 91'";
    QTest::newRow("-90") << -90 << "Lighting Angle: W, 90'";
    QTest::newRow("-89") << -89 << "Lighting Angle: NW, 89'";
    QTest::newRow("-1") << -1 << "Lighting Angle: NW, 1'";
    QTest::newRow("0") << 0 << "Lighting Angle: N, 0'";
    QTest::newRow("1") << 1 << "Lighting Angle: NE, 1'";
    QTest::newRow("89") << 89 << "Lighting Angle: NE, 89'";
    QTest::newRow("90") << 90 << "Lighting Angle: E, 90'";
    QTest::newRow("91") << 91 << "Lighting Angle: SE, 91'";
    QTest::newRow("179") << 179 << "Lighting Angle: SE, 179'";
    QTest::newRow("180") << 180 << "Lighting Angle: S, 180'";
}

void TestLightHandlers::compassCaption()
{
    QFETCH(int, latitude);
    QFETCH(QString, caption);

    // With the longitude at 0 the direction stays (0, 0, -1) whatever the
    // latitude, while the caption follows it
    moveTo(form->scrLatitude, latitude);
    QCOMPARE(form->Label1[0].Caption(), caption);
    QCOMPARE(form->Label1[1].Caption(), QStringLiteral("Shadow: Fully Visible"));
    QCOMPARE(form->lightpos.x, 0.0f);
    QCOMPARE(form->lightpos.y, 0.0f);
    COMPARE_BITS(form->lightpos.z, -1.0f);
    COMPARE_BITS(form->lightpos.w, 0.0f);
}

void TestLightHandlers::shadowCaption_data()
{
    QTest::addColumn<int>("longitude");
    QTest::addColumn<QString>("caption");

    QTest::newRow("-180") << -180 << "Shadow: Occluded";
    QTest::newRow("-179") << -179 << "Shadow: Beginning, 179'";
    QTest::newRow("-45") << -45 << "Shadow: Beginning, 45'";
    QTest::newRow("-1") << -1 << "Shadow: Beginning, 1'";
    QTest::newRow("0") << 0 << "Shadow: Fully Visible";
    QTest::newRow("1") << 1 << "Shadow: Declining, 1'";
    QTest::newRow("45") << 45 << "Shadow: Declining, 45'";
    QTest::newRow("179") << 179 << "Shadow: Declining, 179'";
    QTest::newRow("180") << 180 << "Shadow: Occluded";
}

void TestLightHandlers::shadowCaption()
{
    QFETCH(int, longitude);
    QFETCH(QString, caption);

    form->scrLatitude.setValue(30);
    moveTo(form->scrLongitude, longitude);
    QCOMPARE(form->Label1[1].Caption(), caption);
    QCOMPARE(form->Label1[0].Caption(), QStringLiteral("Lighting Angle: NE, 30'"));
    // The direction is recomputed in every case
    const Graphics::Vector expected = expectedLightpos(30, longitude);
    COMPARE_BITS(form->lightpos.x, expected.x);
    COMPARE_BITS(form->lightpos.y, expected.y);
    COMPARE_BITS(form->lightpos.z, expected.z);
}

void TestLightHandlers::lightpos_data()
{
    QTest::addColumn<int>("latitude");
    QTest::addColumn<int>("longitude");
    // The printed table, six significant digits
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("z");

    QTest::newRow("33, 0") << 33 << 0 << "0" << "0" << "-1";
    QTest::newRow("-120, 0") << -120 << 0 << "0" << "0" << "-1";
    QTest::newRow("0, 90") << 0 << 90 << "0" << "1" << "-4.63268e-05";
    QTest::newRow("0, -90") << 0 << -90 << "0" << "-1" << "-4.63268e-05";
    QTest::newRow("0, 45") << 0 << 45 << "0" << "0.70709" << "-0.707123";
    QTest::newRow("90, 90") << 90 << 90 << "-1" << "4.63268e-05" << "-4.63268e-05";
    QTest::newRow("-90, 90") << -90 << 90 << "1" << "4.63268e-05" << "-4.63268e-05";
    QTest::newRow("180, 90") << 180 << 90 << "-9.26536e-05" << "-1" << "-4.63268e-05";
    QTest::newRow("-180, 90") << -180 << 90 << "9.26536e-05" << "-1" << "-4.63268e-05";
    QTest::newRow("45, 45") << 45 << 45 << "-0.499977" << "0.5" << "-0.707123";
    QTest::newRow("0, 180") << 0 << 180 << "0" << "9.26536e-05" << "1";
    QTest::newRow("0, -180") << 0 << -180 << "0" << "-9.26536e-05" << "1";
}

void TestLightHandlers::lightpos()
{
    QFETCH(int, latitude);
    QFETCH(int, longitude);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, z);

    moveTo(form->scrLatitude, latitude);
    moveTo(form->scrLongitude, longitude);
    const Graphics::Vector expected = expectedLightpos(latitude, longitude);
    COMPARE_BITS(form->lightpos.x, expected.x);
    COMPARE_BITS(form->lightpos.y, expected.y);
    COMPARE_BITS(form->lightpos.z, expected.z);
    COMPARE_BITS(form->lightpos.w, 0.0f);
    // The worked-out values agree with the printed table; a zero there is
    // a zero of either sign here
    const auto printed = [](float v) { return v == 0.0f ? QStringLiteral("0") : QString::number(double(v), 'g', 6); };
    QCOMPARE(printed(form->lightpos.x), x);
    QCOMPARE(printed(form->lightpos.y), y);
    QCOMPARE(printed(form->lightpos.z), z);
}

void TestLightHandlers::lightColour()
{
    form->scrRGB[1].setValue(0);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF00FF);
    form->scrRGB[0].setValue(128);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0080);
    form->scrRGB[2].setValue(1);
    QCOMPARE(form->Shape1.FillColor(), 0x00010080);
    // Only the swatch changes
    COMPARE_BITS(form->lightpos.z, -1.0f);
    COMPARE_BITS(form->lensfactor, 1.0f);
}

void TestLightHandlers::lightColourFollowsEverySlider()
{
    // The swatch's bytes always equal the three sliders
    const TestSeed seed;
    std::mt19937 random(seed.value());
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> which(0, 2);
    for (int step = 0; step < 2000; ++step) {
        form->scrRGB[which(random)].setValue(std::int16_t(channel(random)));
        const std::int32_t expected =
            form->scrRGB[0].Value() | form->scrRGB[1].Value() << 8 | form->scrRGB[2].Value() << 16;
        if (form->Shape1.FillColor() != expected)
            QFAIL(qPrintable(QStringLiteral("swatch %1, sliders %2")
                                 .arg(form->Shape1.FillColor(), 0, 16)
                                 .arg(expected, 0, 16)));
    }
}

void TestLightHandlers::lightColourWithAnUnknownIndex()
{
    form->scrRGB[1].setValue(0);
    form->scrRGB[0].setValue(7);
    form->scrRGB_Change(3);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0007);
    form->scrRGB_Change(-1);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0007);
}

QTEST_MAIN(TestLightHandlers)
#include "tst_lighthandlers.moc"
