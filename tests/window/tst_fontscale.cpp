// The window drawn for the desktop's font size: at Qt's default and at 10 pt
// exactly the layout's size; at 12, 16 and 20 pt larger by 1.25, 1.75 and 2,
// every caption still inside its control, no controls overlapping that do
// not overlap at the layout's size, and the picture boxes showing their
// 256 x 256 images magnified pixel by pixel. The test's screen is large
// enough for all of them unless TEST_SCREEN_SIZE (WIDTHxHEIGHT) says
// otherwise.
#include "controls/formscale.h"
#include "windowpass.h"

#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace {

// The client area in twips.
constexpr int ClientWidthTwips = 8025;
// 8025 x 5625 twips at 1440 twips per inch and the test screen's 96 dpi is 15 twips per pixel,
// which gives the 535 x 375 pixels the tests expect at scale 1.
constexpr int ClientHeightTwips = 5625;

// A window made while the desktop font is `pointSize`.
std::unique_ptr<Form1> windowAt(double pointSize)
{
    // The application font is set before Form1 is built, so the window is made for that size. The
    // change lasts for the whole process until cleanup restores desktopFont.
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
    // The returned pointer owns the window, which is destroyed when the caller's pointer goes.
    auto window = std::make_unique<Form1>();
    showAndSettle(*window);
    return window;
}

// The pairs of controls (by their place among the window's children) that
// overlap.
std::set<std::pair<int, int>> overlaps(const Form1 &window)
{
    // Pairs are named by their index among the form's direct children. Comparing pairs between two
    // windows therefore relies on both creating their children in the same order.
    const QList<QWidget *> controls = window.form.widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::set<std::pair<int, int>> found;
    // Starting j at i + 1 records each unordered pair once, smaller index first. QRect::intersects
    // counts only a shared area, so controls that merely touch do not overlap.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                found.insert({i, j});
    return found;
}

QString nameOf(const QWidget *control)
{
    // Controls without a "text" property yield an invalid QVariant and so an empty string. For
    // them, and for empty captions, the accessible name names the control instead.
    const QString text = control->property("text").toString();
    return text.isEmpty() ? control->accessibleName() : text;
}

// Empty when `text` fits inside `room` in the control's font, else why not.
QString fits(const QWidget *control, const QString &text, const QRect &room)
{
    // Only one line is measured, the advance of the whole text against the room's width and the
    // font's line height against its height. The control's own font is used, which is the scaled
    // one.
    const QFontMetrics metrics(control->font());
    const int width = metrics.horizontalAdvance(text);
    if (width <= room.width() && metrics.height() <= room.height())
        return {};
    return QStringLiteral("\"%1\" needs %2 x %3 pixels, %4 has %5 x %6")
        .arg(text)
        .arg(width)
        .arg(metrics.height())
        .arg(QLatin1String(control->metaObject()->className()))
        .arg(room.width())
        .arg(room.height());
}

// Where a button's caption goes, as the style lays the button out with it,
// in a button `width` pixels wide (its own width unless given).
QRect captionRoom(const QAbstractButton *button, const QString &text, QStyle::SubElement element, int width = -1)
{
    QStyleOptionButton option;
    // The option starts from the button's own state, with only the text and the rectangle
    // replaced. The rectangle has its origin at (0, 0), so the result is in the button's
    // coordinates.
    option.initFrom(button);
    option.text = text;
    option.rect = QRect(0, 0, width < 0 ? button->width() : width, button->height());
    return button->style()->subElementRect(element, &option, button);
}

// Every caption a slider's positions give its caption control.
QStringList captionsOf(Controls::ScrollBar &bar, const std::function<QString()> &caption)
{
    // Every position from Min to Max inclusive is visited and each distinct caption is kept once,
    // in the order first seen. The start value is restored at the end, so the walk leaves the
    // window as it found it. An int counter avoids overflow if Max is the largest int16.
    const std::int16_t start = bar.Value();
    QStringList captions;
    for (int position = bar.Min(); position <= bar.Max(); ++position) {
        bar.setValue(std::int16_t(position));
        if (!captions.contains(caption()))
            captions.append(caption());
    }
    bar.setValue(start);
    return captions;
}

} // namespace

class TestFontScale : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scaleFor_data();
    void scaleFor();
    void windowAtFontSize_data();
    void windowAtFontSize();
    void everyCaptionFits_data();
    void everyCaptionFits();
    void noNewOverlaps_data();
    void noNewOverlaps();
    void boxesAreMagnifiedPixelForPixel_data();
    void boxesAreMagnifiedPixelForPixel();
    void largestScaleTheScreenHolds();

private:
    void fontSizes();

    QFont desktopFont;
};

void TestFontScale::init()
{
    // init runs before each test function and data row, so the font saved here is the one in force
    // before windowAt changed it.
    desktopFont = QApplication::font();
}

void TestFontScale::cleanup()
{
    // Restores the saved font even after a failed check, so one row's font size never reaches the
    // next.
    QApplication::setFont(desktopFont);
}

// Shared rows for the four window tests: the desktop font size and the scale the window is
// expected to take at that size.
void TestFontScale::fontSizes()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<double>("scale");

    QTest::newRow("9 pt, Qt's default") << 9.0 << 1.0;
    QTest::newRow("10 pt") << 10.0 << 1.0;
    QTest::newRow("12 pt") << 12.0 << 1.25;
    QTest::newRow("16 pt") << 16.0 << 1.75;
    QTest::newRow("20 pt") << 20.0 << 2.0;
}

void TestFontScale::scaleFor_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");

    // The rows expect the font's ratio to 9 pt, rounded down to a quarter. For example, 12 / 9 =
    // 1.33 gives 1.25, 20 / 9 = 2.22 gives 2, and 30 / 9 = 3.33 gives 3.25. A 2560 x 1600 screen
    // limits none of them.
    const QSize large(2560, 1600);
    QTest::newRow("small font") << 7.0 << large << 1.0;
    QTest::newRow("Qt's default") << 9.0 << large << 1.0;
    QTest::newRow("just under 10 pt") << 9.99 << large << 1.0;
    QTest::newRow("10 pt, 1.11 rounded down") << 10.0 << large << 1.0;
    QTest::newRow("11.24 pt") << 11.24 << large << 1.0;
    QTest::newRow("11.25 pt, exactly 1.25") << 11.25 << large << 1.25;
    QTest::newRow("12 pt") << 12.0 << large << 1.25;
    QTest::newRow("13.5 pt, exactly 1.5") << 13.5 << large << 1.5;
    QTest::newRow("16 pt") << 16.0 << large << 1.75;
    QTest::newRow("20 pt") << 20.0 << large << 2.0;
    QTest::newRow("30 pt") << 30.0 << large << 3.25;
    // 535 x 375 pixels at the layout's size
    QTest::newRow("20 pt on 800 x 600") << 20.0 << QSize(800, 600) << 1.25;
    // 535 * 2 = 1070 and 375 * 2 = 750, so 2 fits exactly. One pixel less in either direction
    // drops the scale to 1.75.
    QTest::newRow("20 pt on 1070 x 750, just enough") << 20.0 << QSize(1070, 750) << 2.0;
    QTest::newRow("20 pt on 1069 x 750") << 20.0 << QSize(1069, 750) << 1.75;
    QTest::newRow("20 pt on 1070 x 749") << 20.0 << QSize(1070, 749) << 1.75;
    // A screen smaller than the layout still gets 1, never a scale below it.
    QTest::newRow("12 pt on a screen smaller than the window") << 12.0 << QSize(500, 300) << 1.0;
    // An empty QSize sets no limit, so only the font decides.
    QTest::newRow("20 pt, no screen size known") << 20.0 << QSize() << 2.0;
}

void TestFontScale::scaleFor()
{
    QFETCH(double, pointSize);
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QCOMPARE(Controls::formScale(pointSize, ClientWidthTwips, ClientHeightTwips, screen), scale);
}

void TestFontScale::windowAtFontSize_data()
{
    fontSizes();
}

void TestFontScale::windowAtFontSize()
{
    QFETCH(double, pointSize);
    QFETCH(double, scale);

    const std::unique_ptr<Form1> window = windowAt(pointSize);
    QCOMPARE(window->form.scale(), scale);
    // At 1.25 the size is 668.75 x 468.75, rounded to 669 x 469. At 1.75 it is 936.25 x 656.25,
    // rounded to 936 x 656.
    QCOMPARE(window->form.widget()->size(), QSize(qRound(535 * scale), qRound(375 * scale)));
    // The captions at the layout's 7.5 pt, in step with the window
    QCOMPARE(window->Label3.widget()->font().pointSizeF(), 7.5 * scale);
    QCOMPARE(window->Command3.widget()->font().pointSizeF(), 7.5 * scale);
    // Each box holds the whole image, magnified
    const int side = qRound(256 * scale);
    QCOMPARE(window->Picture1.widget()->size(), QSize(side, side));
    QCOMPARE(window->Picture2.widget()->size(), QSize(side, side));
    // The image itself keeps its size
    QCOMPARE(window->Picture1.Point(255.0f, 255.0f), Pixels::ImageBackground);
    QCOMPARE(window->Picture1.Point(256.0f, 0.0f), -1);
}

void TestFontScale::everyCaptionFits_data()
{
    fontSizes();
}

void TestFontScale::everyCaptionFits()
{
    QFETCH(double, pointSize);

    const std::unique_ptr<Form1> window = windowAt(pointSize);
    Form1 &f = *window;
    QStringList failures;
    // The room is worked out per caption, because a button's contents rectangle can depend on the
    // text it lays out.
    const auto check = [&](const QWidget *control, const QStringList &captions, const std::function<QRect(const QString &)> &room) {
        for (const QString &caption : captions) {
            const QString failure = fits(control, caption, room(caption));
            if (!failure.isEmpty())
                failures.append(failure);
        }
    };
    const auto labelRoom = [](const QWidget *label) {
        // A label's contents rectangle does not depend on the text, so every caption is measured
        // against the same room.
        return [label](const QString &) { return static_cast<const QLabel *>(label)->contentsRect(); };
    };
    const auto buttonRoom = [](const QWidget *button, QStyle::SubElement element) {
        return [button, element](const QString &text) {
            return captionRoom(static_cast<const QAbstractButton *>(button), text, element);
        };
    };

    // Each slider-driven label is checked at every caption its slider can produce, not just the
    // one showing now.
    check(f.Label3.widget(), captionsOf(f.scrIntensity, [&] { return f.Label3.Caption(); }), labelRoom(f.Label3.widget()));
    check(f.Label4.widget(), captionsOf(f.scrGamma, [&] { return f.Label4.Caption(); }), labelRoom(f.Label4.widget()));
    check(f.Label5.widget(), captionsOf(f.scrPhongCo, [&] { return f.Label5.Caption(); }), labelRoom(f.Label5.widget()));
    check(f.Label1[0].widget(), captionsOf(f.scrLatitude, [&] { return f.Label1[0].Caption(); }),
          labelRoom(f.Label1[0].widget()));
    check(f.Label1[1].widget(), captionsOf(f.scrLongitude, [&] { return f.Label1[1].Caption(); }),
          labelRoom(f.Label1[1].widget()));
    check(f.Label2.widget(), {f.Label2.Caption()}, labelRoom(f.Label2.widget()));
    for (const Controls::CommandButton *button : {&f.Command1, &f.Command2, &f.Command3})
        check(button->widget(), {button->Caption()}, buttonRoom(button->widget(), QStyle::SE_PushButtonContents));
    check(f.optFocus[1].widget(), {f.optFocus[1].Caption()},
          buttonRoom(f.optFocus[1].widget(), QStyle::SE_RadioButtonContents));
    // The lens option runs under its slider: its caption, focus frame and
    // all, ends before the slider begins
    const auto *lens = static_cast<const QAbstractButton *>(f.optFocus[0].widget());
    // The slider's left edge in the lens option's own coordinates. If the option is at x = 10 and
    // the slider at x = 150, that is 140.
    const int sliderLeft = f.scrFocalLength.widget()->x() - lens->x();
    // Laying the caption out in a button four times wider lets the style place all of it. The part
    // left of the slider is then what actually shows.
    const int unclipped = 4 * lens->width();
    for (const QString &caption : captionsOf(f.scrFocalLength, [&] { return f.optFocus[0].Caption(); })) {
        const QRect contents = captionRoom(lens, caption, QStyle::SE_RadioButtonContents, unclipped);
        // QRect(0, 0, sliderLeft, h) covers columns 0 to sliderLeft - 1, the part of the option
        // not under the slider.
        const QString failure = fits(lens, caption, contents.intersected(QRect(0, 0, sliderLeft, lens->height())));
        if (!failure.isEmpty())
            failures.append(failure);
        const QRect frame = captionRoom(lens, caption, QStyle::SE_RadioButtonFocusRect, unclipped);
        // A frame ending at column sliderLeft or later reaches the slider's first column.
        if (frame.right() >= sliderLeft)
            failures.append(QStringLiteral("\"%1\" runs under the slider: its frame ends at %2, the slider begins at %3")
                                .arg(caption)
                                .arg(frame.right())
                                .arg(sliderLeft));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TestFontScale::noNewOverlaps_data()
{
    fontSizes();
}

void TestFontScale::noNewOverlaps()
{
    QFETCH(double, pointSize);

    // 9 pt gives scale 1. The temporary window lives only until its overlaps are taken, and
    // windowAt below then sets the row's own font.
    const std::set<std::pair<int, int>> atLayoutSize = overlaps(*windowAt(9.0));
    // The lens option under its slider is one of them
    QVERIFY(!atLayoutSize.empty());
    const std::unique_ptr<Form1> window = windowAt(pointSize);
    const QList<QWidget *> controls = window->form.widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QStringList added;
    for (const auto &[i, j] : overlaps(*window))
        if (!atLayoutSize.count({i, j}))
            added.append(QStringLiteral("%1 and %2").arg(nameOf(controls[i]), nameOf(controls[j])));
    QVERIFY2(added.isEmpty(), qPrintable(added.join(QLatin1String(", "))));
}

void TestFontScale::boxesAreMagnifiedPixelForPixel_data()
{
    fontSizes();
}

void TestFontScale::boxesAreMagnifiedPixelForPixel()
{
    QFETCH(double, pointSize);
    QFETCH(double, scale);

    // A rendered sphere, drawn and shown column by column, and a texture set
    // at once; read from the screen, as the window last showed them
    const std::unique_ptr<Form1> window = windowAt(pointSize);
    applySettings(*window, PassSettings{.textured = true});
    clickStartRendering(*window);
    // Delivers pending paint events so the grab below shows what the window last drew.
    QCoreApplication::processEvents();
    QWidget *form = window->form.widget();
    // The grab is read as 32-bit RGB pixels, so screen.pixel gives a QRgb comparable with the
    // image's.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // Equal sizes mean one grabbed pixel per widget pixel, so the box geometries, which are
    // relative to the form, index the grab directly.
    QCOMPARE(screen.size(), form->size());

    for (const Controls::PictureBox *box : {&window->Picture1, &window->Picture2}) {
        const QRect area = box->widget()->geometry();
        const QImage image = Pictures::imageFromRaster(box->image());
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                // The image pixel under the centre of the box's pixel
                const int column = int(std::floor((x + 0.5) / scale));
                // Worked example at 1.25: x = 4 gives 4.5 / 1.25 = 3.6, so image column 3, and the
                // last box pixel x = 319 gives 255.6, so column 255. The box side qRound(256 *
                // scale) keeps every index within 0..255.
                const int row = int(std::floor((y + 0.5) / scale));
                const QRgb shown = screen.pixel(area.left() + x, area.top() + y);
                // The first mismatch ends the test, naming both pixels and both colours.
                if (shown != image.pixel(column, row))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) of the box shows %3, image pixel (%4, %5) is %6")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown, 8, 16)
                                         .arg(column)
                                         .arg(row)
                                         .arg(image.pixel(column, row), 8, 16)));
            }
    }
}

void TestFontScale::largestScaleTheScreenHolds()
{
    // 20 pt asks for 2, as much as the screen holds is given
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    const std::unique_ptr<Form1> window = windowAt(20.0);
    const double scale = window->form.scale();
    QVERIFY(window->form.widget()->width() <= screen.width());
    QVERIFY(window->form.widget()->height() <= screen.height());
    // Unless the given scale already reaches the 2 that 20 pt asks for, the next quarter must not
    // fit. On 800 x 600 the scale is 1.25, and 1.5 needs qRound(802.5) = 803 columns, more than
    // 800.
    const double larger = scale + 0.25;
    if (larger <= 2.0)
        QVERIFY(qRound(535 * larger) > screen.width() || qRound(375 * larger) > screen.height());
    // Logged so a run shows which scale its screen allowed.
    qInfo("%d x %d screen: scale %.2f", screen.width(), screen.height(), scale);
}

int main(int argc, char *argv[])
{
    // A screen large enough for the largest window, or the one asked for
    QTemporaryDir folder;
    const QByteArray size = qgetenv("TEST_SCREEN_SIZE");
    // Without TEST_SCREEN_SIZE a 2560 x 1600 screen is used, large enough for every row's window.
    const QList<QByteArray> sides = (size.isEmpty() ? QByteArray("2560x1600") : size).split('x');
    // A size must split into exactly two parts on 'x', such as "1024x768". Anything else, or a
    // temporary folder that cannot be made, stops the run.
    if (sides.size() != 2 || !folder.isValid())
        qFatal("no screen for the test");
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen's configuration");
    // One screen at the origin at 96 dpi with a device pixel ratio of 1, so a logical pixel is one
    // device pixel in the grabs above.
    file.write("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + sides[0] + ", \"height\": "
               + sides[1] + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    file.close();
    // The platform is chosen before QApplication is constructed, which is why this test has its
    // own main instead of QTEST_MAIN.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication application(argc, argv);
    TestFontScale test;
    // Records this source's folder for QTest's lookup of test data files.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontscale.moc"
