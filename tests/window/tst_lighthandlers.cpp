/*
 * Drives the window's slider handlers directly, mostly on a form that is never shown, and checks
 * what they derive from the slider values. Moving the latitude sets the compass caption and moving
 * the longitude sets the shadow caption, and both recompute `lightpos`. That value must match
 * Render::lightposFor bit for bit, including the copy that passSettings() hands to a pass. The
 * three colour sliders set the swatch's fill, packed red in the low byte, green next, blue above.
 * Each test gets a new form from init, so default slider values do not leak between rows.
 */
#include "handlerstate.h"
#include "render/sliderscale.h"
#include "support/testseed.h"

#include <QTest>

#include <memory>
#include <random>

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
    void lightposFollowsTheSliders_data();
    void lightposFollowsTheSliders();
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
    // Exactly 0, 90 and ±180 give one letter, and anything in between gives two letters. The sign
    // is dropped from the degrees, so -179 reads "SW, 179'".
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
    // The longitude is still 0, so the shadow caption keeps its start-up text.
    QCOMPARE(form->Label1[1].Caption(), QStringLiteral("Shadow: Fully Visible"));
    QCOMPARE(form->lightpos.x, 0.0f);
    QCOMPARE(form->lightpos.y, 0.0f);
    COMPARE_BITS(form->lightpos.z, -1.0f);
    COMPARE_BITS(form->lightpos.w, 0.0f);
}

void TestLightHandlers::shadowCaption_data()
{
    // ±180 reads "Occluded", 0 "Fully Visible", negative values "Beginning" and positive ones
    // "Declining", each with the unsigned degrees.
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

    // setValue fixes the latitude at 30, so the compass caption must stay "NE, 30'" whatever the
    // longitude does.
    form->scrLatitude.setValue(30);
    moveTo(form->scrLongitude, longitude);
    QCOMPARE(form->Label1[1].Caption(), caption);
    QCOMPARE(form->Label1[0].Caption(), QStringLiteral("Lighting Angle: NE, 30'"));
    // The direction is recomputed in every case
    const Graphics::Vector expected = Render::lightposFor(30, std::int16_t(longitude));
    COMPARE_BITS(form->lightpos.x, expected.x);
    COMPARE_BITS(form->lightpos.y, expected.y);
    COMPARE_BITS(form->lightpos.z, expected.z);
}

void TestLightHandlers::lightposFollowsTheSliders_data()
{
    // Keys on either slider from a latitude of 45 and a longitude of 30;
    // the direction for each pair of degrees is checked where it is worked
    // out (tests/render/tst_sliderscale.cpp)
    QTest::addColumn<BarOf>("barOf");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("latitude");
    QTest::addColumn<int>("longitude");

    const BarOf latitude = [](Form1 &f) -> Controls::ScrollBar & { return f.scrLatitude; };
    const BarOf longitude = [](Form1 &f) -> Controls::ScrollBar & { return f.scrLongitude; };
    // One arrow moves 1 degree and one page moves 45, as from 45 to 0 or from 30 to 75. End and
    // Home go to 180 and -180.
    QTest::newRow("latitude, a step up") << latitude << int(Qt::Key_Right) << 46 << 30;
    QTest::newRow("latitude, a page back") << latitude << int(Qt::Key_PageUp) << 0 << 30;
    QTest::newRow("latitude to the end") << latitude << int(Qt::Key_End) << 180 << 30;
    QTest::newRow("longitude, a step down") << longitude << int(Qt::Key_Left) << 45 << 29;
    QTest::newRow("longitude, a page on") << longitude << int(Qt::Key_PageDown) << 45 << 75;
    QTest::newRow("longitude to the start") << longitude << int(Qt::Key_Home) << 45 << -180;
}

void TestLightHandlers::lightposFollowsTheSliders()
{
    QFETCH(BarOf, barOf);
    QFETCH(int, key);
    QFETCH(int, latitude);
    QFETCH(int, longitude);

    form->scrLatitude.setValue(45);
    form->scrLongitude.setValue(30);
    form->Show();
    // Keys only reach a slider on a shown, exposed window, and the slider has to hold the focus.
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    barOf(*form).widget()->setFocus();
    QTest::keyClick(barOf(*form).widget(), Qt::Key(key));
    QCOMPARE(int(form->scrLatitude.Value()), latitude);
    QCOMPARE(int(form->scrLongitude.Value()), longitude);

    // What the pass will read is the direction of the sliders' degrees
    const Graphics::Vector expected = Render::lightposFor(std::int16_t(latitude), std::int16_t(longitude));
    // Reads the pass's copy rather than the form's field, so the value a pass starts from is
    // checked. Its w must be 0.
    const Graphics::Vector read = form->passSettings().lightpos;
    COMPARE_BITS(read.x, expected.x);
    COMPARE_BITS(read.y, expected.y);
    COMPARE_BITS(read.z, expected.z);
    COMPARE_BITS(read.w, 0.0f);
}

void TestLightHandlers::lightColour()
{
    form->scrRGB[1].setValue(0);
    // From the defaults, green set to 0 gives 0x00FF00FF. Red to 128 then gives 0x00FF0080, and
    // blue to 1 gives 0x00010080.
    QCOMPARE(form->Shape1.FillColor(), 0x00FF00FF);
    form->scrRGB[0].setValue(128);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0080);
    form->scrRGB[2].setValue(1);
    QCOMPARE(form->Shape1.FillColor(), 0x00010080);
    // Only the swatch changes
    COMPARE_BITS(form->lightpos.z, -1.0f);
    // The light direction and lens factor keep their start-up values.
    COMPARE_BITS(form->lensfactor, 1.0f);
}

void TestLightHandlers::lightColourFollowsEverySlider()
{
    // The swatch's bytes always equal the three sliders
    const TestSeed seed;
    // The generator is seeded from TestSeed's value, so a given seed replays the same 2000 steps.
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
    // Indexes 3 and -1 are outside 0 to 2, and neither changes the swatch from red 7, green 0,
    // blue 255.
    form->scrRGB_Change(3);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0007);
    form->scrRGB_Change(-1);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0007);
}

QTEST_MAIN(TestLightHandlers)
#include "tst_lighthandlers.moc"
