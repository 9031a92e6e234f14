/*
 * Checks the window's slider handlers on a fresh Form1 for every test function and every data row:
 * the shading labels, the lens factor with its caption, the compass and shadow captions, the light
 * direction, the colour swatch, and which handlers follow a dragged thumb. Most tests move a
 * slider with moveTo and then compare captions as text and float fields bit for bit against values
 * worked out independently here. wholeState flattens every field a handler may write into one
 * string. A test can then show that nothing else changed, or match a second reference window moved
 * to the same value.
 */
#include "window/form1.h"
#include "../floatbits.h"
#include "tests/platform/scrollbarparts.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

using BarOf = std::function<Platform::ScrollBar &(Form1 &)>;
// Everything a slider's handlers may write, as text.
using StateOf = std::function<QString(const Form1 &)>;

// Sets a slider so that its Change handler runs even when the value is the
// one it already holds.
void moveTo(Platform::ScrollBar &bar, int value)
{
    // Stepping one position away first makes the final setValue a real change. From Min the detour
    // goes up and everywhere else it goes down, so it stays inside Min..Max. For example, a bar
    // holding 72 and asked for 72 goes to 71 and then back to 72.
    if (bar.Value() == value)
        bar.setValue(std::int16_t(value == bar.Min() ? value + 1 : value - 1));
    bar.setValue(std::int16_t(value));
}

QString hexBits(float f)
{
    // Writes bitsOf(f) in hexadecimal, so the state text compares floats by their exact bits
    // rather than by a rounded decimal.
    return QString::number(bitsOf(f), 16);
}

// Every value a handler of the window may write.
QString wholeState(const Form1 &f)
{
    // The pieces are joined with '|' in a fixed order, so two states compare equal only field by
    // field. The lens option's Value is included, so a handler that changed the projection would
    // show up too.
    return QStringList{f.Label1[0].Caption(), f.Label1[1].Caption(), f.Label3.Caption(),
                       f.Label4.Caption(),    f.Label5.Caption(),    f.optFocus[0].Caption(),
                       hexBits(f.lensfactor), hexBits(f.lightpos.x), hexBits(f.lightpos.y),
                       hexBits(f.lightpos.z), hexBits(f.lightpos.w), QString::number(f.Shape1.FillColor(), 16),
                       QString::number(f.optFocus[0].Value())}
        .join(QLatin1Char('|'));
}

// The light direction by the window's own rule, worked out here again:
// degrees as float32, / 180 * 3.1415 in double, the latitude negated as a
// whole number (so latitude 0 gives sin A = +0 and x keeps the sign of
// sin B); sines and cosines and each product rounded to float32.
Graphics::Vector expectedLightpos(int lat, int lon)
{
    // Worked example for lat 90, lon 90: a = -1.57075 and b = 1.57075, short of pi/2 by
    // 4.63268e-05, because 3.1415 stands in for pi. So sin A is about -1, cos A and cos B are
    // about 4.63268e-05, and sin B is about 1. That gives (-1, 4.63268e-05, -4.63268e-05), the
    // "90, 90" row of lightpos_data.
    const double a = (double(static_cast<float>(-lat)) / 180.0) * 3.1415;
    const double b = (double(static_cast<float>(lon)) / 180.0) * 3.1415;
    const float cosA = static_cast<float>(std::cos(a));
    const float sinA = static_cast<float>(std::sin(a));
    const float cosB = static_cast<float>(std::cos(b));
    const float sinB = static_cast<float>(std::sin(b));
    // z is the negated float cos B, and w is always 0.
    return {static_cast<float>(double(sinB) * double(sinA)), static_cast<float>(double(sinB) * double(cosA)),
            -cosB, 0.0f};
}

} // namespace

// Declaring the std::function types as metatypes lets them serve as QTest data columns, so one
// test body can be pointed at any slider and any label.
Q_DECLARE_METATYPE(BarOf)
Q_DECLARE_METATYPE(StateOf)

class TestHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shadingLabels_data();
    void shadingLabels();
    void lensFactor_data();
    void lensFactor();
    void lensFactorEveryPosition();
    void lensFactorByKeys_data();
    void lensFactorByKeys();
    void compassCaption_data();
    void compassCaption();
    void shadowCaption_data();
    void shadowCaption();
    void lightpos_data();
    void lightpos();
    void lightColour();
    void lightColourFollowsEverySlider();
    void lightColourWithAnUnknownIndex();
    void dragging_data();
    void dragging();

private:
    // Rebuilt by init before each test function and data row, and destroyed by cleanup, so slider
    // positions never carry over between rows.
    std::unique_ptr<Form1> form;
};

void TestHandlers::initTestCase()
{
    // Set once before any window exists, so the scroll bar parts that dragging aims at are laid
    // out by one known style.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestHandlers::init()
{
    form = std::make_unique<Form1>();
}

void TestHandlers::cleanup()
{
    form.reset();
}

void TestHandlers::shadingLabels_data()
{
    QTest::addColumn<BarOf>("barOf");
    QTest::addColumn<StateOf>("labelOf");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");

    const BarOf power = [](Form1 &f) -> Platform::ScrollBar & { return f.scrIntensity; };
    const BarOf gamma = [](Form1 &f) -> Platform::ScrollBar & { return f.scrGamma; };
    const BarOf phong = [](Form1 &f) -> Platform::ScrollBar & { return f.scrPhongCo; };
    const StateOf label3 = [](const Form1 &f) { return f.Label3.Caption(); };
    const StateOf label4 = [](const Form1 &f) { return f.Label4.Caption(); };
    const StateOf label5 = [](const Form1 &f) { return f.Label5.Caption(); };

    // The rows show the caption as the value divided by 100 with two decimals: 999 gives 9.99 and
    // 4321 gives 43.21.
    QTest::newRow("power 0") << power << label3 << 0 << "Power: 0.00";
    QTest::newRow("power 1") << power << label3 << 1 << "Power: 0.01";
    QTest::newRow("power 100") << power << label3 << 100 << "Power: 1.00";
    QTest::newRow("power 999") << power << label3 << 999 << "Power: 9.99";
    QTest::newRow("power 1000") << power << label3 << 1000 << "Power: 10.00";
    QTest::newRow("gamma 1, never 0.00") << gamma << label4 << 1 << "Gamma: 0.01";
    QTest::newRow("gamma 250") << gamma << label4 << 250 << "Gamma: 2.50";
    QTest::newRow("gamma 500") << gamma << label4 << 500 << "Gamma: 5.00";
    QTest::newRow("phong 0") << phong << label5 << 0 << "Phong: 0.00";
    QTest::newRow("phong 4321") << phong << label5 << 4321 << "Phong: 43.21";
    QTest::newRow("phong 5000") << phong << label5 << 5000 << "Phong: 50.00";
}

void TestHandlers::shadingLabels()
{
    QFETCH(BarOf, barOf);
    QFETCH(StateOf, labelOf);
    QFETCH(int, value);
    QFETCH(QString, caption);

    // The label's current caption is masked before the move and the new caption is masked after
    // it. The two masked states are equal only if every other field kept its text.
    const QString before = wholeState(*form).replace(labelOf(*form), QStringLiteral("<label>"));
    moveTo(barOf(*form), value);
    QCOMPARE(labelOf(*form), caption);
    // Nothing but the label changed
    QCOMPARE(wholeState(*form).replace(caption, QStringLiteral("<label>")), before);
}

void TestHandlers::lensFactor_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("lensSelected");

    // The factor is the float32 nearest the decimal
    QTest::newRow("0") << 0 << 0.0001f << "0.00010" << false;
    QTest::newRow("1") << 1 << 0.00015f << "0.00015" << false;
    QTest::newRow("17") << 17 << 0.00095f << "0.00095" << false;
    QTest::newRow("18") << 18 << 0.001f << "0.00100" << false;
    QTest::newRow("36") << 36 << 0.01f << "0.01000" << true;
    QTest::newRow("54") << 54 << 0.1f << "0.10000" << false;
    QTest::newRow("71") << 71 << 0.95f << "0.95000" << false;
    QTest::newRow("72, the start") << 72 << 1.0f << "1.00000" << true;
    QTest::newRow("73") << 73 << 1.5f << "1.50000" << false;
    QTest::newRow("89") << 89 << 9.5f << "9.50000" << true;
    QTest::newRow("90") << 90 << 10.0f << "10.00000" << false;
    QTest::newRow("100") << 100 << 60.0f << "60.00000" << true;
}

void TestHandlers::lensFactor()
{
    QFETCH(int, position);
    QFETCH(float, factor);
    QFETCH(QString, number);
    QFETCH(bool, lensSelected);

    // Either projection: the factor follows the slider, the selection stays
    form->optFocus[lensSelected ? 0 : 1].setValue(true);
    moveTo(form->scrFocalLength, position);
    COMPARE_BITS(form->lensfactor, factor);
    QCOMPARE(form->optFocus[0].Caption(), QStringLiteral("Lens Factor: ") + number);
    QCOMPARE(form->optFocus[0].Value(), lensSelected);
    QCOMPARE(form->optFocus[1].Value(), !lensSelected);
}

void TestHandlers::lensFactorEveryPosition()
{
    // (r + 2) * 5 * 10^(q - 5), read as a decimal into the nearest float32
    for (int v = 0; v <= 100; ++v) {
        // For v = 1 the string is "15e-5". Parsing the string yields the float nearest the
        // decimal, so a handler that reached the factor by float arithmetic with a different
        // rounding would fail here.
        const QByteArray decimal =
            QByteArray::number((v % 18 + 2) * 5).append('e').append(QByteArray::number(v / 18 - 5));
        // ok must come back true, so a malformed decimal fails the test instead of comparing
        // against 0.
        bool ok = false;
        const float nearest = decimal.toFloat(&ok);
        QVERIFY(ok);
        moveTo(form->scrFocalLength, v);
        COMPARE_BITS(form->lensfactor, nearest);
    }
}

void TestHandlers::lensFactorByKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QString>("caption");

    QTest::newRow("17 to 18") << 17 << int(Qt::Key_Right) << 0.001f << "Lens Factor: 0.00100";
    QTest::newRow("18 to 17") << 18 << int(Qt::Key_Left) << 0.00095f << "Lens Factor: 0.00095";
    // The rows expect one arrow key to move one position and one page key to move 18 positions.
    // Paging down from 90 stops at the maximum, 100.
    QTest::newRow("72 pages to 90") << 72 << int(Qt::Key_PageDown) << 10.0f << "Lens Factor: 10.00000";
    QTest::newRow("90 pages to the maximum") << 90 << int(Qt::Key_PageDown) << 60.0f << "Lens Factor: 60.00000";
    QTest::newRow("72 pages back to 54") << 72 << int(Qt::Key_PageUp) << 0.1f << "Lens Factor: 0.10000";
}

void TestHandlers::lensFactorByKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(float, factor);
    QFETCH(QString, caption);

    // The start value is set before the window is shown. The key is then sent to the focused
    // slider, as a user would press it.
    form->scrFocalLength.setValue(std::int16_t(start));
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    form->scrFocalLength.widget()->setFocus();
    QTest::keyClick(form->scrFocalLength.widget(), Qt::Key(key));
    COMPARE_BITS(form->lensfactor, factor);
    QCOMPARE(form->optFocus[0].Caption(), caption);
}

void TestHandlers::compassCaption_data()
{
    QTest::addColumn<int>("latitude");
    QTest::addColumn<QString>("caption");

    // The rows expect N at 0, E at 90, W at -90 and S at either end, with the quarter names in
    // between. The degrees are shown without sign.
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

void TestHandlers::compassCaption()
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

void TestHandlers::shadowCaption_data()
{
    QTest::addColumn<int>("longitude");
    QTest::addColumn<QString>("caption");

    // The rows expect Fully Visible at 0, Beginning for negative longitudes, Declining for
    // positive ones, and Occluded at either end.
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

void TestHandlers::shadowCaption()
{
    QFETCH(int, longitude);
    QFETCH(QString, caption);

    // The latitude is set directly before the longitude moves. The longitude handler must then use
    // 30 for the direction and leave the latitude's caption alone.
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

void TestHandlers::lightpos_data()
{
    QTest::addColumn<int>("latitude");
    QTest::addColumn<int>("longitude");
    // The printed table, six significant digits
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("z");

    QTest::newRow("33, 0") << 33 << 0 << "0" << "0" << "-1";
    QTest::newRow("-120, 0") << -120 << 0 << "0" << "0" << "-1";
    // z is -4.63268e-05 rather than 0 because 3.1415 falls short of pi. For the same reason the
    // 180-degree rows give x = -9.26536e-05 rather than 0.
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

void TestHandlers::lightpos()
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

void TestHandlers::lightColour()
{
    form->scrRGB[1].setValue(0);
    // The swatch holds red in the low byte, green next and blue above it. After green drops to 0
    // the value is 0x00FF00FF, so red and blue start at 255. Red 128 then gives 0x80 in the low
    // byte, and blue 1 gives 0x01 in the high one.
    QCOMPARE(form->Shape1.FillColor(), 0x00FF00FF);
    form->scrRGB[0].setValue(128);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0080);
    form->scrRGB[2].setValue(1);
    QCOMPARE(form->Shape1.FillColor(), 0x00010080);
    // Only the swatch changes
    COMPARE_BITS(form->lightpos.z, -1.0f);
    COMPARE_BITS(form->lensfactor, 1.0f);
}

void TestHandlers::lightColourFollowsEverySlider()
{
    // The swatch's bytes always equal the three sliders
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> which(0, 2);
    for (int step = 0; step < 2000; ++step) {
        form->scrRGB[which(random)].setValue(std::int16_t(channel(random)));
        // Index 0 is red at bits 0-7, 1 is green at bits 8-15, and 2 is blue at bits 16-23. Shifts
        // bind tighter than |, so no parentheses are needed.
        const std::int32_t expected =
            form->scrRGB[0].Value() | form->scrRGB[1].Value() << 8 | form->scrRGB[2].Value() << 16;
        if (form->Shape1.FillColor() != expected)
            QFAIL(qPrintable(QStringLiteral("swatch %1, sliders %2 (seed %3)")
                                 .arg(form->Shape1.FillColor(), 0, 16)
                                 .arg(expected, 0, 16)
                                 .arg(seed)));
    }
}

void TestHandlers::lightColourWithAnUnknownIndex()
{
    form->scrRGB[1].setValue(0);
    form->scrRGB[0].setValue(7);
    // Indexes outside 0..2 must leave the swatch as the sliders set it: red 7, green 0, blue 255,
    // which is 0x00FF0007.
    form->scrRGB_Change(3);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0007);
    form->scrRGB_Change(-1);
    QCOMPARE(form->Shape1.FillColor(), 0x00FF0007);
}

void TestHandlers::dragging_data()
{
    QTest::addColumn<BarOf>("barOf");
    QTest::addColumn<bool>("followsTheThumb");

    const auto row = [](const char *name, BarOf barOf, bool follows) { QTest::newRow(name) << barOf << follows; };
    // The lens slider's handler is expected to run only when the drag ends. Every other slider's
    // handler runs at each thumb move.
    row("scrFocalLength waits for the release", [](Form1 &f) -> Platform::ScrollBar & { return f.scrFocalLength; },
        false);
    row("scrIntensity", [](Form1 &f) -> Platform::ScrollBar & { return f.scrIntensity; }, true);
    row("scrGamma", [](Form1 &f) -> Platform::ScrollBar & { return f.scrGamma; }, true);
    row("scrPhongCo", [](Form1 &f) -> Platform::ScrollBar & { return f.scrPhongCo; }, true);
    row("scrLatitude", [](Form1 &f) -> Platform::ScrollBar & { return f.scrLatitude; }, true);
    row("scrLongitude", [](Form1 &f) -> Platform::ScrollBar & { return f.scrLongitude; }, true);
    row("scrRGB(0)", [](Form1 &f) -> Platform::ScrollBar & { return f.scrRGB[0]; }, true);
    row("scrRGB(1)", [](Form1 &f) -> Platform::ScrollBar & { return f.scrRGB[1]; }, true);
    row("scrRGB(2)", [](Form1 &f) -> Platform::ScrollBar & { return f.scrRGB[2]; }, true);
}

void TestHandlers::dragging()
{
    QFETCH(BarOf, barOf);
    QFETCH(bool, followsTheThumb);

    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    Platform::ScrollBar &bar = barOf(*form);
    QWidget *widget = bar.widget();
    // The orientation is judged by shape, so the drag step runs along the bar's long side.
    const bool vertical = widget->height() > widget->width();
    const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    // Towards the middle of the range from wherever the thumb starts
    const int towards = bar.Value() > (bar.Min() + bar.Max()) / 2 ? -1 : 1;
    const QPoint step = (vertical ? QPoint(0, 6) : QPoint(6, 0)) * towards;
    const int startValue = bar.Value();
    const QString before = wholeState(*form);

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(widget, grip + step);
    // Without a change mid-drag, both comparisons below would say nothing about following the
    // thumb.
    QVERIFY(bar.Value() != startValue);

    // What the handlers write for the value the thumb shows now
    Form1 reference;
    moveTo(barOf(reference), bar.Value());
    // A slider that follows the thumb must already match the reference. The lens slider must still
    // show the state from before the drag.
    if (followsTheThumb)
        QCOMPARE(wholeState(*form), wholeState(reference));
    else
        QCOMPARE(wholeState(*form), before);

    QTest::mouseMove(widget, grip + step * 2);
    // After the release every slider, the lens included, must match a reference moved to the final
    // value.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, grip + step * 2);
    moveTo(barOf(reference), bar.Value());
    QCOMPARE(wholeState(*form), wholeState(reference));
}

QTEST_MAIN(TestHandlers)
#include "tst_handlers.moc"
