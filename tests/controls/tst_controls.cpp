/*
 * Checks the control wrappers a form is built from: how twips become pixel rectangles, the form's
 * fixed size, its closing flag, its tab order and its fault messages, and how labels, sliders,
 * option buttons, command buttons and shapes behave once shown. Each test starts from a new form
 * made in init and destroyed in cleanup. Controls that a test makes on the stack take that form by
 * reference, so they are destroyed before cleanup destroys the form. Anything that depends on the
 * window being on screen, such as focus, clicks, exposure or grabbing the widget, must come after
 * showForm.
 */
#include "controls/commandbutton.h"
#include "controls/form.h"
#include "controls/label.h"
#include "controls/optionbutton.h"
#include "controls/scrollbar.h"
#include "controls/shape.h"
#include "controls/twips.h"
#include "support/modaldriver.h"
#include "support/userinput.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twipsToPixels_data();
    void twipsToPixels();
    void formHasAFixedClientArea();
    void formNotesItsClosing();
    void formChainsTheTabOrder();
    void formReportsAFault();
    void labelLiesBeneathTheControls();
    void optionButtonsExcludeEachOther();
    void commandButtonClicks_data();
    void commandButtonClicks();
    void shapeFillColor_data();
    void shapeFillColor();

private:
    void showForm();

    std::unique_ptr<Controls::Form> form;
};

void TestControls::init()
{
    // At 15 twips to the pixel this is 535 x 375 pixels (8025 / 15, 5625 / 15), the size
    // formHasAFixedClientArea expects.
    form = std::make_unique<Controls::Form>(QStringLiteral("Controls"), 8025, 5625);
}

void TestControls::cleanup()
{
    form.reset();
}

void TestControls::showForm()
{
    form->Show();
    // A failed QVERIFY here would return only from this helper and let the test run on, so a
    // window that never appears stops the whole run instead.
    if (!QTest::qWaitForWindowExposed(form->widget()))
        qFatal("the test window was never shown");
}

void TestControls::twipsToPixels_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("pixels");

    // Each edge to the nearest pixel on its own: 3835 twips is 255.67 pixels,
    // yet both boxes come out 256 wide
    QTest::newRow("image box") << 120 << 120 << 3835 << 3835 << QRect(8, 8, 256, 256);
    QTest::newRow("texture box") << 4080 << 120 << 3835 << 3835 << QRect(272, 8, 256, 256);
    // Left 4080 / 15 = 272, top 4200 / 15 = 280; right edge 6015 / 15 = 401 gives width 129,
    // bottom 4455 / 15 = 297 gives height 17.
    QTest::newRow("lens option") << 4080 << 4200 << 1935 << 255 << QRect(272, 280, 129, 17);
    QTest::newRow("focal-length slider") << 5880 << 4200 << 2055 << 255 << QRect(392, 280, 137, 17);
    QTest::newRow("swatch") << 120 << 4920 << 855 << 615 << QRect(8, 328, 57, 41);
    // Left 7 / 15 = 0.47 rounds to 0 and right 22 / 15 = 1.47 to 1, so width 1; top 22 / 15 rounds
    // to 1 and bottom 37 / 15 = 2.47 to 2, so height 1.
    QTest::newRow("each edge to the nearest") << 7 << 22 << 15 << 15 << QRect(0, 1, 1, 1);
}

void TestControls::twipsToPixels()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, pixels);
    QCOMPARE(Controls::rectFromTwips({left, top, width, height}), pixels);
}

void TestControls::formHasAFixedClientArea()
{
    QWidget *window = form->widget();
    QCOMPARE(window->windowTitle(), QStringLiteral("Controls"));
    // A minimum equal to the maximum keeps the window from being resized; the size after showing
    // checks that it stayed at that size.
    QCOMPARE(window->minimumSize(), QSize(535, 375));
    QCOMPARE(window->maximumSize(), QSize(535, 375));
    showForm();
    QCOMPARE(window->size(), QSize(535, 375));
}

void TestControls::formNotesItsClosing()
{
    QVERIFY(!form->closing());
    showForm();
    QVERIFY(!form->closing());
    // close() returns true when the close is accepted; the form notes it and hides, and showing it
    // again clears the flag.
    QVERIFY(form->widget()->close());
    QVERIFY(form->closing());
    QVERIFY(!form->widget()->isVisible());
    showForm();
    QVERIFY(!form->closing());
}

void TestControls::formChainsTheTabOrder()
{
    // Created in one order, chained by tab index
    Controls::CommandButton third(*form, {0, 0, 1000, 375}, 7, QStringLiteral("third"));
    // Tab index 2, with default slider options; the tab indices 2, 5 and 7 set the chain's order,
    // not the order the controls were made in.
    Controls::ScrollBar first(*form, Controls::Orientation::Horizontal, {0, 600, 1000, 255}, 2, {});
    Controls::Label label(*form, {0, 1200, 1000, 255}, QStringLiteral("no focus"));
    Controls::OptionButton second(*form, {0, 1800, 1000, 255}, 5, QStringLiteral("second"), true);
    showForm();

    QCOMPARE(label.widget()->focusPolicy(), Qt::NoFocus);

    first.widget()->setFocus();
    // Focus changes arrive through events, so each check retries until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), first.widget());
    QTest::keyClick(first.widget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), second.widget());
    QTest::keyClick(second.widget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), third.widget());
}

void TestControls::formReportsAFault()
{
    showForm();
    {
        QString shownText;
        QString shownTitle;
        // The handler reads the box and presses OK; the driver is started before reportFault so
        // that the handler is ready when the box opens.
        ModalDriver driver;
        driver.onMessageBox([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            shownText = box->text();
            shownTitle = box->windowTitle();
            ModalDriver::press(modal, QMessageBox::Ok);
        });
        driver.start();
        form->reportFault(QStringLiteral("division by zero"));
        QVERIFY2(driver.finished(), qPrintable(driver.failure()));
        QVERIFY(shownText.contains(QStringLiteral("division by zero")));
        QCOMPARE(shownTitle, QStringLiteral("Controls"));
    }

    // Once the window is closed nothing is shown: the call returns at once
    form->widget()->close();
    // A driver with no handler, started before the call and checked after the events are
    // processed, shows that no message box came up once the form was closed.
    ModalDriver none;
    none.start();
    form->reportFault(QStringLiteral("overflow"));
    QCoreApplication::processEvents();
    QVERIFY2(none.finished(), qPrintable(none.failure()));
}

void TestControls::labelLiesBeneathTheControls()
{
    // A label made after a slider it overlaps still lies beneath it: a
    // click there reaches the slider. It is placed by its twips and never
    // takes the focus
    Controls::ScrollBar bar(*form, Controls::Orientation::Horizontal, {1920, 4560, 1215, 255}, 0,
                            {.max = 100, .largeChange = 10});
    Controls::Label label(*form, {1920, 4560, 1215, 255}, QStringLiteral("Power: 1.00"));
    // 1920 / 15 = 128, 4560 / 15 = 304, 1215 / 15 = 81, 255 / 15 = 17.
    QCOMPARE(label.widget()->geometry(), QRect(128, 304, 81, 17));
    showForm();
    QSignalSpy changes(&bar, &Controls::ScrollBar::Change);
    // The click lands in form coordinates at the label's centre, so it reaches whichever widget
    // lies on top there, and exactly one Change shows that it was the slider.
    clickAt(form->widget(), label.widget()->geometry().center());
    QCOMPARE(changes.count(), 1);
    QVERIFY(!label.widget()->hasFocus());
    QCOMPARE(label.widget()->focusPolicy(), Qt::NoFocus);
}

void TestControls::optionButtonsExcludeEachOther()
{
    Controls::OptionButton lens(*form, {4080, 4200, 1935, 255}, 5, QStringLiteral("Lens"), false);
    Controls::OptionButton flat(*form, {4080, 4560, 3855, 255}, 7, QStringLiteral("Flat"), true);
    showForm();
    QVERIFY(!lens.Value());
    QVERIFY(flat.Value());
    QCOMPARE(lens.Caption(), QStringLiteral("Lens"));

    // On the round indicator at the left
    QTest::mouseClick(lens.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, lens.widget()->height() / 2));
    QVERIFY(lens.Value());
    QVERIFY(!flat.Value());

    // Selecting one option button from code clears the other, as a click does.
    flat.setValue(true);
    QVERIFY(!lens.Value());
    QVERIFY(flat.Value());

    // Clearing the selected one leaves none selected
    flat.setValue(false);
    QVERIFY(!lens.Value());
    QVERIFY(!flat.Value());
    lens.setValue(true);
    QVERIFY(lens.Value());

    lens.setCaption(QStringLiteral("Lens Factor: 60.00000"));
    QCOMPARE(lens.Caption(), QStringLiteral("Lens Factor: 60.00000"));
}

void TestControls::commandButtonClicks_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("expectedClicks");

    QTest::newRow("mouse") << true << false << 1;
    QTest::newRow("space key") << true << true << 1;
    QTest::newRow("disabled, mouse") << false << false << 0;
    QTest::newRow("disabled, space key") << false << true << 0;
}

void TestControls::commandButtonClicks()
{
    QFETCH(bool, enabled);
    QFETCH(bool, byKey);
    QFETCH(int, expectedClicks);

    Controls::CommandButton button(*form, {1440, 4080, 1215, 375}, 4, QStringLiteral("start rendering"));
    QCOMPARE(button.Caption(), QStringLiteral("start rendering"));
    // 1440 / 15 = 96, 4080 / 15 = 272, 1215 / 15 = 81, 375 / 15 = 25.
    QCOMPARE(button.widget()->geometry(), QRect(96, 272, 81, 25));
    showForm();
    button.setEnabled(enabled);
    QCOMPARE(button.Enabled(), enabled);
    QSignalSpy clicks(&button, &Controls::CommandButton::Click);
    if (byKey) {
        button.widget()->setFocus();
        QTest::keyClick(button.widget(), Qt::Key_Space);
    } else {
        QTest::mouseClick(button.widget(), Qt::LeftButton);
    }
    QCOMPARE(clicks.count(), expectedClicks);
}

void TestControls::shapeFillColor_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<uint>("shown");

    // The fill colour is held with red in the low byte and blue in the third byte, so the shown
    // pixel has its bytes swapped: 0x00FF0080 is red 0x80, green 0, blue 0xFF, shown as
    // 0xFF8000FF.
    QTest::newRow("white") << 0x00FFFFFF << 0xFFFFFFFFu;
    QTest::newRow("red low byte") << 0x000000FF << 0xFFFF0000u;
    QTest::newRow("magenta") << 0x00FF00FF << 0xFFFF00FFu;
    QTest::newRow("mixed") << 0x00FF0080 << 0xFF8000FFu;
    QTest::newRow("black") << 0 << 0xFF000000u;
}

void TestControls::shapeFillColor()
{
    QFETCH(int, color);
    QFETCH(uint, shown);

    Controls::Shape shape(*form, {120, 4920, 855, 615}, 0x00FFFFFF);
    QCOMPARE(shape.FillColor(), 0x00FFFFFF);
    shape.setFillColor(color);
    QCOMPARE(shape.FillColor(), color);
    showForm();
    QCOMPARE(shape.widget()->geometry(), QRect(8, 328, 57, 41));

    // The grab paints the shape as it is on screen; converting to RGB32 makes each pixel an opaque
    // 0xFFRRGGBB word that can be compared with the table.
    const QImage pixels = shape.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = pixels.width();
    const int h = pixels.height();
    // Solid inside, a black border all round
    QCOMPARE(pixels.pixel(w / 2, h / 2), shown);
    QCOMPARE(pixels.pixel(w / 4, h / 3), shown);
    // The four corners and the middle of the top and left edges lie on the border, which stays
    // black whatever the fill.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
                                QPoint(w / 2, 0), QPoint(0, h / 2)})
        QCOMPARE(pixels.pixel(corner), 0xFF000000u);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
