/*
 * Drives the window's slider handlers and checks what they leave behind: the power, gamma and
 * Phong captions, the lens factor with its caption, the values a rendering pass reads, and whether
 * a drag updates at once or only on release. Each test runs on a new Form1 made in init. The data
 * functions give rows accessors rather than widgets, because the rows are built before the form
 * exists. Results are compared against a separate source: the render layer's own functions, or a
 * second Form1 moved to the same value.
 */
#include "handlerstate.h"
#include "render/sliderscale.h"
#include "support/scrollbarparts.h"

#include <QApplication>
#include <QTest>

#include <memory>

// For each test function QtTest calls its _data slot first, then runs init, the test and cleanup
// once per row.
class TestShadingHandlers : public QObject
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
    void lensFactorByKeys_data();
    void lensFactorByKeys();
    void slidersReachThePass_data();
    void slidersReachThePass();
    void dragging_data();
    void dragging();

private:
    // Owned here so that cleanup destroys each window before the next row starts, and no state
    // carries from one row to another.
    std::unique_ptr<Form1> form;
};

void TestShadingHandlers::initTestCase()
{
    // Fixes the style for the whole run, so the thumb geometry that dragging reads does not depend
    // on the platform's default style.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestShadingHandlers::init()
{
    form = std::make_unique<Form1>();
}

void TestShadingHandlers::cleanup()
{
    form.reset();
}

void TestShadingHandlers::shadingLabels_data()
{
    QTest::addColumn<BarOf>("barOf");
    QTest::addColumn<StateOf>("labelOf");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");

    // These are accessors rather than references because shadingLabels_data runs before init
    // creates the form. A row can only say how to find its slider and label in whichever Form1 it
    // is given.
    const BarOf power = [](Form1 &f) -> Controls::ScrollBar & { return f.scrIntensity; };
    const BarOf gamma = [](Form1 &f) -> Controls::ScrollBar & { return f.scrGamma; };
    const BarOf phong = [](Form1 &f) -> Controls::ScrollBar & { return f.scrPhongCo; };
    const StateOf label3 = [](const Form1 &f) { return f.Label3.Caption(); };
    const StateOf label4 = [](const Form1 &f) { return f.Label4.Caption(); };
    const StateOf label5 = [](const Form1 &f) { return f.Label5.Caption(); };

    // The caption shows the position divided by 100 with two decimals. For example, 999 gives
    // "Power: 9.99" and 4321 gives "Phong: 43.21". The rows take each range's ends and a point
    // between.
    QTest::newRow("power 0") << power << label3 << 0 << "Power: 0.00";
    QTest::newRow("power 1") << power << label3 << 1 << "Power: 0.01";
    QTest::newRow("power 100") << power << label3 << 100 << "Power: 1.00";
    QTest::newRow("power 999") << power << label3 << 999 << "Power: 9.99";
    QTest::newRow("power 1000") << power << label3 << 1000 << "Power: 10.00";
    // The gamma slider's minimum is 1, so its lowest caption is 0.01.
    QTest::newRow("gamma 1, never 0.00") << gamma << label4 << 1 << "Gamma: 0.01";
    QTest::newRow("gamma 250") << gamma << label4 << 250 << "Gamma: 2.50";
    QTest::newRow("gamma 500") << gamma << label4 << 500 << "Gamma: 5.00";
    QTest::newRow("phong 0") << phong << label5 << 0 << "Phong: 0.00";
    QTest::newRow("phong 4321") << phong << label5 << 4321 << "Phong: 43.21";
    QTest::newRow("phong 5000") << phong << label5 << 5000 << "Phong: 50.00";
}

void TestShadingHandlers::shadingLabels()
{
    QFETCH(BarOf, barOf);
    QFETCH(StateOf, labelOf);
    QFETCH(int, value);
    QFETCH(QString, caption);

    // Masks the label's present caption in the text of the whole state. After the move, the same
    // mask over the new caption makes the two texts equal only if nothing else in the state
    // changed.
    const QString before = wholeState(*form).replace(labelOf(*form), QStringLiteral("<label>"));
    // barOf is applied to the live form, so only the handler of that one slider is exercised.
    moveTo(barOf(*form), value);
    QCOMPARE(labelOf(*form), caption);
    // Nothing but the label changed
    QCOMPARE(wholeState(*form).replace(caption, QStringLiteral("<label>")), before);
}

void TestShadingHandlers::lensFactor_data()
{
    // The factor of each position is checked where it is worked out
    // (tests/render/tst_sliderscale.cpp); here the caption shows it
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("lensSelected");

    // Rows take the range's ends, 0 and 100, the start position 72, and neighbouring pairs 17 and
    // 18, 72 and 73. lensSelected varies so that both projections are covered.
    QTest::newRow("0") << 0 << "0.00010" << false;
    QTest::newRow("17") << 17 << "0.00095" << false;
    QTest::newRow("18") << 18 << "0.00100" << true;
    QTest::newRow("72, the start") << 72 << "1.00000" << true;
    QTest::newRow("73") << 73 << "1.50000" << false;
    QTest::newRow("100") << 100 << "60.00000" << true;
}

void TestShadingHandlers::lensFactor()
{
    QFETCH(int, position);
    QFETCH(QString, number);
    QFETCH(bool, lensSelected);

    // Either projection: the factor follows the slider, the selection stays
    form->optFocus[lensSelected ? 0 : 1].setValue(true);
    // Whichever option was selected first must still be selected afterwards. optFocus[0]'s caption
    // carries the factor even when optFocus[1] is the selected one.
    moveTo(form->scrFocalLength, position);
    // lensfactor is checked against Render::lensFactorFor for the same position, so the window and
    // the render layer must agree exactly.
    COMPARE_BITS(form->lensfactor, Render::lensFactorFor(std::int16_t(position)));
    QCOMPARE(form->optFocus[0].Caption(), QStringLiteral("Lens Factor: ") + number);
    QCOMPARE(form->optFocus[0].Value(), lensSelected);
    QCOMPARE(form->optFocus[1].Value(), !lensSelected);
}

void TestShadingHandlers::lensFactorByKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");

    // Right and Left move by the small change of 1. PageDown and PageUp move by the large change
    // of 18: 72 + 18 = 90, then 90 + 18 = 108 is held at the maximum 100, and 72 − 18 = 54.
    QTest::newRow("17 to 18") << 17 << int(Qt::Key_Right) << 18 << "Lens Factor: 0.00100";
    QTest::newRow("18 to 17") << 18 << int(Qt::Key_Left) << 17 << "Lens Factor: 0.00095";
    QTest::newRow("72 pages to 90") << 72 << int(Qt::Key_PageDown) << 90 << "Lens Factor: 10.00000";
    QTest::newRow("90 pages to the maximum") << 90 << int(Qt::Key_PageDown) << 100 << "Lens Factor: 60.00000";
    QTest::newRow("72 pages back to 54") << 72 << int(Qt::Key_PageUp) << 54 << "Lens Factor: 0.10000";
}

void TestShadingHandlers::lensFactorByKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, position);
    QFETCH(QString, caption);

    // The start position is set directly before the window is shown, so only the key press moves
    // it afterwards.
    form->scrFocalLength.setValue(std::int16_t(start));
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    // Shown, exposed and focused, so the key reaches the slider as a user's would.
    form->scrFocalLength.widget()->setFocus();
    QTest::keyClick(form->scrFocalLength.widget(), Qt::Key(key));
    // The position must be checked before the factor, since a key that moved it elsewhere would
    // give a different factor.
    QCOMPARE(int(form->scrFocalLength.Value()), position);
    COMPARE_BITS(form->lensfactor, Render::lensFactorFor(std::int16_t(position)));
    QCOMPARE(form->optFocus[0].Caption(), caption);
}

void TestShadingHandlers::slidersReachThePass_data()
{
    // A key on each slider that sets something a pass reads
    QTest::addColumn<BarOf>("barOf");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");

    // Each row names one slider and one key whose effect a rendering pass reads.
    const auto row = [](const char *name, BarOf barOf, Qt::Key key, int value) {
        QTest::newRow(name) << barOf << int(key) << value;
    };
    // Expected values come from the starting positions: intensity 100 + a page of 25 = 125,
    // longitude 30 (set by the test) + 45 = 75, focal length 72 + 1 = 73, RGB(0) 255 − 32 = 223.
    // Home and End go to the range's ends: gamma 1, Phong 5000, RGB(1) 0.
    row("scrIntensity, a page on", [](Form1 &f) -> Controls::ScrollBar & { return f.scrIntensity; }, Qt::Key_PageDown,
        125);
    row("scrGamma, to the start", [](Form1 &f) -> Controls::ScrollBar & { return f.scrGamma; }, Qt::Key_Home, 1);
    row("scrPhongCo, to the end", [](Form1 &f) -> Controls::ScrollBar & { return f.scrPhongCo; }, Qt::Key_End, 5000);
    row("scrLatitude, a step back", [](Form1 &f) -> Controls::ScrollBar & { return f.scrLatitude; }, Qt::Key_Left, -1);
    row("scrLongitude, a page on", [](Form1 &f) -> Controls::ScrollBar & { return f.scrLongitude; },
        Qt::Key_PageDown, 75);
    row("scrFocalLength, a step on", [](Form1 &f) -> Controls::ScrollBar & { return f.scrFocalLength; },
        Qt::Key_Right, 73);
    row("scrRGB(0), a page back", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[0]; }, Qt::Key_PageUp,
        223);
    row("scrRGB(1), to the start", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[1]; }, Qt::Key_Home, 0);
    // Up on a vertical slider lowers the value by one step, taking RGB(2) from 255 to 254.
    row("scrRGB(2), a step back", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[2]; }, Qt::Key_Up, 254);
}

void TestShadingHandlers::slidersReachThePass()
{
    QFETCH(BarOf, barOf);
    QFETCH(int, key);
    QFETCH(int, value);

    // What a pass reads once the handlers have run is what the render
    // layer makes of the sliders' positions. The light comes from the side,
    // so that the latitude turns it
    form->scrLongitude.setValue(30);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    // Snapshot of what a pass would read before the key, used below to prove that the key changed
    // something.
    const QString before = settingsText(form->passSettings());
    Controls::ScrollBar &bar = barOf(*form);
    bar.widget()->setFocus();
    QTest::keyClick(bar.widget(), Qt::Key(key));
    QCOMPARE(int(bar.Value()), value);
    // What the window hands a pass must equal the render layer's settingsFor applied to the form's
    // present positions. It must also differ from the snapshot, so the handler ran and its effect
    // reached the pass.
    QCOMPARE(settingsText(form->passSettings()), settingsText(Render::settingsFor(positionsOf(*form))));
    QVERIFY(settingsText(form->passSettings()) != before);
}

void TestShadingHandlers::dragging_data()
{
    QTest::addColumn<BarOf>("barOf");
    QTest::addColumn<bool>("followsTheThumb");

    const auto row = [](const char *name, BarOf barOf, bool follows) { QTest::newRow(name) << barOf << follows; };
    row("scrFocalLength waits for the release", [](Form1 &f) -> Controls::ScrollBar & { return f.scrFocalLength; },
        false);
    row("scrIntensity", [](Form1 &f) -> Controls::ScrollBar & { return f.scrIntensity; }, true);
    row("scrGamma", [](Form1 &f) -> Controls::ScrollBar & { return f.scrGamma; }, true);
    row("scrPhongCo", [](Form1 &f) -> Controls::ScrollBar & { return f.scrPhongCo; }, true);
    row("scrLatitude", [](Form1 &f) -> Controls::ScrollBar & { return f.scrLatitude; }, true);
    row("scrLongitude", [](Form1 &f) -> Controls::ScrollBar & { return f.scrLongitude; }, true);
    row("scrRGB(0)", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[0]; }, true);
    row("scrRGB(1)", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[1]; }, true);
    row("scrRGB(2)", [](Form1 &f) -> Controls::ScrollBar & { return f.scrRGB[2]; }, true);
}

void TestShadingHandlers::dragging()
{
    QFETCH(BarOf, barOf);
    QFETCH(bool, followsTheThumb);

    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->form.widget()));
    Controls::ScrollBar &bar = barOf(*form);
    QWidget *widget = bar.widget();
    // Orientation is judged from the widget's shape, since the sliders are laid out either tall or
    // wide.
    const bool vertical = widget->height() > widget->width();
    // The press lands on the middle of the thumb, taken from the style's slider sub-control.
    const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    // Towards the middle of the range from wherever the thumb starts
    const int towards = bar.Value() > (bar.Min() + bar.Max()) / 2 ? -1 : 1;
    const QPoint step = (vertical ? QPoint(0, 6) : QPoint(6, 0)) * towards;
    const int startValue = bar.Value();
    // State before the press, for the one slider that must not react until the release.
    const QString before = wholeState(*form);

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(widget, grip + step);
    // The drag must change the value, or the comparisons below would prove nothing.
    QVERIFY(bar.Value() != startValue);

    // What the handlers write for the value the thumb shows now
    Form1 reference;
    moveTo(barOf(reference), bar.Value());
    if (followsTheThumb)
        QCOMPARE(wholeState(*form), wholeState(reference));
    else
        QCOMPARE(wholeState(*form), before);

    // After the release every slider, the waiting one included, must match the reference moved to
    // the final value.
    QTest::mouseMove(widget, grip + step * 2);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, grip + step * 2);
    moveTo(barOf(reference), bar.Value());
    QCOMPARE(wholeState(*form), wholeState(reference));
}

QTEST_MAIN(TestShadingHandlers)
#include "tst_shadinghandlers.moc"
