// The window with the keyboard alone: where the focus starts, that every
// control shows it, that the buttons answer their keys, and that a pass
// neither strands the focus on a setting nor loses it.
#include "support/modaldriver.h"
#include "support/userinput.h"
#include "windowpass.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The 14 controls that take the focus, in tab order.
std::vector<QWidget *> tabStops(const Form1 &f)
{
    // Index 0 to 2 are the three command buttons, which isSetting skips by starting its search at
    // index 3. Each option sits in its own place, optFocus[0] before the focal-length slider and
    // optFocus[1] after it, and the colour sliders run 1, 2, 0.
    return {f.Command1.widget(),     f.Command2.widget(),      f.Command3.widget(),    f.optFocus[0].widget(),
            f.scrFocalLength.widget(), f.optFocus[1].widget(), f.scrLatitude.widget(), f.scrLongitude.widget(),
            f.scrRGB[1].widget(),    f.scrRGB[2].widget(),     f.scrRGB[0].widget(),   f.scrIntensity.widget(),
            f.scrGamma.widget(),     f.scrPhongCo.widget()};
}

// Every setting a key could change: the sliders' values and the projection.
QList<int> settings(const Form1 &f)
{
    // The values are only ever compared as a whole against an earlier snapshot from this same
    // function, so a change to any one slider or to either option fails the comparison.
    return {f.scrFocalLength.Value(), f.scrLatitude.Value(), f.scrLongitude.Value(), f.scrRGB[0].Value(),
            f.scrRGB[1].Value(),      f.scrRGB[2].Value(),   f.scrIntensity.Value(), f.scrGamma.Value(),
            f.scrPhongCo.Value(),     f.optFocus[0].Value(), f.optFocus[1].Value()};
}

// Searches the list from index 3 on, so a null widget, any of the three command buttons, and any
// widget outside the list all give false.
bool isSetting(const Form1 &f, const QWidget *widget)
{
    const std::vector<QWidget *> stops = tabStops(f);
    return widget && std::find(stops.begin() + 3, stops.end(), widget) != stops.end();
}

// Labels a widget for failure messages as its class name plus its "text" property. A slider has no
// text, so the accessible name is used instead, and null gives "nothing". Comparing these labels
// rather than pointers makes a failed QCOMPARE name both controls.
QString nameOf(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const QString text = widget->property("text").toString();
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(widget->metaObject()->className()), text.isEmpty() ? widget->accessibleName() : text);
}

} // namespace

using Action = std::function<void(Form1 &)>;
// Needed so data rows can carry a lambda through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Action)

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void focusStartsOnLoadTexture();
    void everyTabStopShowsItsFocus();
    void tabLandsOnTheSelectedOption_data();
    void tabLandsOnTheSelectedOption();
    void buttonsAnswerTheirKeys_data();
    void buttonsAnswerTheirKeys();
    void focusSurvivesAPass_data();
    void focusSurvivesAPass();

private:
    // Fails the running test if `control` cannot be reached.
    void tabTo(const QWidget *control);

    // Made anew in init and destroyed in cleanup, so no focus, selection or slider value carries
    // over from one row to the next.
    std::unique_ptr<Form1> form;
};

void TestKeyboard::initTestCase()
{
    // Set once, before any form exists, so the dialogs that "load texture" and "save sphere" open
    // are Qt's own widgets for the ModalDriver in buttonsAnswerTheirKeys.
    Controls::FileDialog::setForceQtDialog(true);
}

void TestKeyboard::init()
{
    form = std::make_unique<Form1>();
    showAndSettle(*form);
    // Key presses only reach the form and QApplication::focusWidget() only means something once
    // the window is active.
    QVERIFY(QTest::qWaitForWindowActive(form->form.widget()));
}

void TestKeyboard::cleanup()
{
    form.reset();
}

// Presses Tab until `control` has the focus.
void TestKeyboard::tabTo(const QWidget *control)
{
    // Twenty presses are more than the 14 stops, so one full round of the chain from anywhere
    // fits.
    for (int presses = 0; presses < 20 && QApplication::focusWidget() != control; ++presses)
        pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control);
}

void TestKeyboard::focusStartsOnLoadTexture()
{
    QCOMPARE(QApplication::focusWidget(), form->Command1.widget());
    // So the first arrow key changes nothing unseen
    const QList<int> before = settings(*form);
    // Focus is on a button here, so none of these keys should reach a slider or an option.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End})
        pressKey(key);
    QCOMPARE(settings(*form), before);
}

void TestKeyboard::everyTabStopShowsItsFocus()
{
    QWidget *window = form->form.widget();
    // Both pictures are checked against the very first screenshot after each move, so a focus
    // frame must never be painted over them.
    const QRect images[] = {form->Picture1.widget()->geometry(), form->Picture2.widget()->geometry()};
    // The two options are one stop, as in any group of options: Tab reaches
    // the selected one, and an arrow key moves on to the other
    std::vector<QWidget *> stops = tabStops(*form);
    // The orthographic option is selected at start-up, so Tab skips optFocus[0] and the chain has
    // 13 stops.
    stops.erase(std::find(stops.begin(), stops.end(), form->optFocus[0].widget()));
    QImage shown = windowImage(window);
    // `shown` follows the latest screenshot so each move is judged against the one before it.
    // `first` stays fixed for the picture checks.
    const QImage first = shown;

    // Both the control that gained the focus and the one that lost it must look different from the
    // previous screenshot within their visible areas.
    const auto verifyFocusMoved = [&](const QWidget *left, const QWidget *focused) {
        const QImage after = windowImage(window);
        QVERIFY2(differIn(shown, after, visibleArea(focused, window)),
                 qPrintable(QStringLiteral("%1 looks the same with the focus").arg(nameOf(focused))));
        QVERIFY2(differIn(shown, after, visibleArea(left, window)),
                 qPrintable(QStringLiteral("%1 looks the same without the focus").arg(nameOf(left))));
        for (const QRect &image : images)
            QVERIFY2(!differIn(first, after, image), "an image was drawn over");
        shown = after;
    };

    // Round the whole chain and back to "load texture", which had the focus
    // from the start and shows it from the start
    for (std::size_t press = 1; press <= stops.size(); ++press) {
        const QWidget *left = QApplication::focusWidget();
        pressKey(Qt::Key_Tab);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(stops[press % stops.size()]));
        verifyFocusMoved(left, QApplication::focusWidget());
    }
    tabTo(form->optFocus[1].widget());
    // A fresh screenshot, since tabTo may press Tab several times without checking the picture.
    shown = windowImage(window);
    // Inside a group of options the arrow moves the focus without Tab, so the option that gets the
    // focus has to show it as well.
    pressKey(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), form->optFocus[0].widget());
    verifyFocusMoved(form->optFocus[1].widget(), form->optFocus[0].widget());
}

void TestKeyboard::tabLandsOnTheSelectedOption_data()
{
    QTest::addColumn<Action>("select");
    // `stop` is the index into optFocus of the option that Tab should reach.
    QTest::addColumn<int>("stop");

    // The stop keeps the option's own place in the tab order
    QTest::newRow("orthographic, at the start") << Action([](Form1 &) {}) << 1;
    QTest::newRow("lens, by a click") << Action([](Form1 &f) {
        // After the click the lens option is selected, so Tab must reach optFocus[0] in its own
        // place before the slider.
        QTest::mouseClick(f.optFocus[0].widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    }) << 0;
    QTest::newRow("lens, by an arrow key") << Action([](Form1 &f) {
        // The focus starts on "start rendering". The slider comes first and then the orthographic
        // option, which Up leaves in favour of the lens option.
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.optFocus[1].widget());
        pressKey(Qt::Key_Up);
    }) << 0;
    QTest::newRow("lens, then orthographic again") << Action([](Form1 &f) {
        // Selecting optFocus[1] after optFocus[0] leaves orthographic as the stop again.
        f.optFocus[0].setValue(true);
        f.optFocus[1].setValue(true);
    }) << 1;
    // With neither option selected, the first option, optFocus[0], takes the stop.
    QTest::newRow("none selected: the first") << Action([](Form1 &f) { f.optFocus[1].setValue(false); }) << 0;
}

void TestKeyboard::tabLandsOnTheSelectedOption()
{
    QFETCH(Action, select);
    QFETCH(int, stop);

    tabTo(form->Command3.widget());
    select(*form);
    // The action may have moved the focus, so the walk always starts again from "start rendering".
    tabTo(form->Command3.widget());
    QWidget *option = form->optFocus[stop].widget();
    QWidget *slider = form->scrFocalLength.widget();
    // Forwards from "start rendering" to the lighting angle, and back
    const std::vector<QWidget *> forwards = stop == 0 ? std::vector<QWidget *>{option, slider}
                                                      : std::vector<QWidget *>{slider, option};
    for (QWidget *expected : forwards) {
        pressKey(Qt::Key_Tab);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(expected));
    }
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->scrLatitude.widget());
    for (auto expected = forwards.rbegin(); expected != forwards.rend(); ++expected) {
        // Shift+Tab has to retrace the same stops in reverse, so the option's place holds in both
        // directions.
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(nameOf(QApplication::focusWidget()), nameOf(*expected));
    }
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Command3.widget());
}

void TestKeyboard::buttonsAnswerTheirKeys_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("key");

    const std::pair<const char *, int> keys[] = {
        {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    const char *const buttons[] = {"load texture", "save sphere", "start rendering"};
    // This makes nine rows, one per button and key, named like "load texture, Space".
    for (int button = 0; button < 3; ++button)
        for (const auto &[keyName, key] : keys)
            QTest::addRow("%s, %s", buttons[button], keyName) << button << key;
}

void TestKeyboard::buttonsAnswerTheirKeys()
{
    QFETCH(int, button);
    QFETCH(int, key);

    Controls::CommandButton *const buttons[] = {&form->Command1, &form->Command2, &form->Command3};
    Controls::CommandButton &pressed = *buttons[button];
    tabTo(pressed.widget());
    QSignalSpy clicks(&pressed, &Controls::CommandButton::Click);
    // Enter is the keypad key, so it is sent with KeypadModifier.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    if (&pressed == &form->Command3) {
        pressKey(Qt::Key(key), modifiers);
        // The pass has run to its last column by the time the key press returns.
        QCOMPARE(columnsDrawn(*form), Pixels::ImageSize);
    } else {
        // The file dialog opens; cancelling it ends the command
        ModalDriver driver;
        driver.onFileDialog(ModalDriver::cancel);
        // The driver is started before the key is pressed, so it is already waiting when the
        // dialog opens. finished() then shows whether it cancelled the dialog.
        driver.start();
        pressKey(Qt::Key(key), modifiers);
        QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    }
    // Each key must produce exactly one Click, with no repeat from Return or Enter.
    QCOMPARE(clicks.count(), 1);
    // Still the button's: the window gives it back the focus when it is
    // active again after the dialog
    QCOMPARE(form->form.widget()->focusWidget(), pressed.widget());
}

void TestKeyboard::focusSurvivesAPass_data()
{
    QTest::addColumn<Action>("duringThePass");
    // When this is false, the settings and the focus must come through the pass untouched.
    QTest::addColumn<bool>("userMovesTheFocus");

    QTest::newRow("keys that would change a setting") << Action([](Form1 &) {
        // Focus is on no setting during the pass, so none of these keys should change a slider or
        // an option.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Down, Qt::Key_End, Qt::Key_Return})
            pressKey(key);
    }) << false;
    // From the chain's beginning
    QTest::newRow("Tab") << Action([](Form1 &f) {
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.Command1.widget());
    }) << true;
    QTest::newRow("Shift+Tab") << Action([](Form1 &f) {
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f.scrPhongCo.widget());
    }) << true;
    QTest::newRow("a click on a slider") << Action([](Form1 &f) {
        const QWidget *bar = f.scrGamma.widget();
        // The slider's geometry is in the coordinates of its parent, and that point is passed with
        // the window widget.
        clickAt(f.form.widget(), bar->geometry().center());
    }) << true;
}

void TestKeyboard::focusSurvivesAPass()
{
    QFETCH(Action, duringThePass);
    QFETCH(bool, userMovesTheFocus);

    // Counts the passes the button starts. The Space in the no-move case must make it two.
    QSignalSpy passes(&form->Command3, &Controls::CommandButton::Click);
    tabTo(form->Command3.widget());
    const QList<int> before = settings(*form);
    QWidget *focusDuringThePass = nullptr;
    bool ran = false;
    // Runs in the middle of the pass, once 60 columns are drawn. Failed checks inside it are seen
    // through `ran` and the later comparisons.
    AtColumn trigger(*form, 60, [&] {
        ran = true;
        // The button is disabled while its pass runs, so the focus must go somewhere other than a
        // slider or an option.
        QVERIFY(!form->Command3.Enabled());
        QVERIFY2(!isSetting(*form, QApplication::focusWidget()),
                 qPrintable(QStringLiteral("the focus went to %1").arg(nameOf(QApplication::focusWidget()))));
        duringThePass(*form);
        focusDuringThePass = QApplication::focusWidget();
    });
    pressKey(Qt::Key_Space);
    QVERIFY(ran);
    QCOMPARE(columnsDrawn(*form), Pixels::ImageSize);
    // The button is enabled again once the pass has finished.
    QVERIFY(form->Command3.Enabled());

    if (userMovesTheFocus) {
        // Where the user put it, not back on the button
        QVERIFY(focusDuringThePass != form->Command3.widget());
        QCOMPARE(QApplication::focusWidget(), focusDuringThePass);
        return;
    }
    QCOMPARE(settings(*form), before);
    // The focus comes back to the button that started the pass, so the same key can start another.
    QCOMPARE(QApplication::focusWidget(), form->Command3.widget());
    // A second Space renders again
    pressKey(Qt::Key_Space);
    QCOMPARE(passes.count(), 2);
    QCOMPARE(settings(*form), before);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
