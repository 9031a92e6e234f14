/*
 * Checks the picture box control: the pixel store behind it, reading and writing single pixels at
 * float coordinates, loading a picture, and how it repaints on screen. Each test gets a fresh Form
 * and a 256 by 256 PictureBox from init, torn down box first in cleanup; tests that look at paints
 * call showForm first. PSet and Point round fractional coordinates half to even and treat anything
 * off the 256 square, or not a number, as outside, and Point is checked against a headless
 * Pixels::Raster. Colours are longs with red in the low byte, green next and blue above it.
 */
#include "controls/doevents.h"
#include "controls/form.h"
#include "controls/picturebox.h"
#include "pixels/raster.h"
#include "support/testseed.h"

#include <QPaintEvent>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using Controls::PictureBox;

namespace {

// Back colour of the box; every pixel a test does not write keeps it.
constexpr std::int32_t TealBack = 0x00404000;

// A colour long that names its own pixel: red = column, green = row.
std::int32_t namingColor(int column, int row)
{
    // For column 3, row 4 this gives 0x5A0403; the 0x5A blue byte keeps every naming colour
    // different from TealBack and from -1.
    return column | row << 8 | 0x5A << 16;
}

// Records the region of every paint a widget receives.
class PaintLog : public QObject
{
public:
    // Watches the widget through an event filter from construction on, so only paints after this
    // point are logged.
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }
    QList<QRegion> paints;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paints.append(static_cast<QPaintEvent *>(event)->region());
        // Returning false lets every event, paints included, go on to the widget.
        return false;
    }
};

} // namespace

class TestPictureBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithBackColor();
    void pointPicksTheNearestPixel_data();
    void pointPicksTheNearestPixel();
    void pointAgreesWithTheRaster();
    void psetSetsOnePixel_data();
    void psetSetsOnePixel();
    void pictureShownUnscaledOverBackColor();
    void pictureReplacesDrawing();
    void repaintsOnlyTheColumnDrawn();
    void repaintsAPixelSetOutsideDoEvents();
    void paintShowsTheImagePixelForPixel();
    void doEventsRunsPendingEvents();

private:
    void showForm();

    std::unique_ptr<Controls::Form> form;
    // The box is built on *form, so cleanup drops the box before the form.
    std::unique_ptr<PictureBox> box;
};

void TestPictureBox::init()
{
    // At 15 twips per pixel the box's 4080 and 120 become 272 and 8, and 3835 (about 255.7)
    // becomes 256, as startsWithBackColor checks.
    form = std::make_unique<Controls::Form>(QStringLiteral("picture box"), 8025, 5625);
    box = std::make_unique<PictureBox>(*form, Controls::Twips{4080, 120, 3835, 3835}, TealBack);
}

void TestPictureBox::cleanup()
{
    box.reset();
    form.reset();
}

void TestPictureBox::showForm()
{
    form->Show();
    // Paint tests need an exposed window; without one nothing is painted, so the run stops
    // outright.
    if (!QTest::qWaitForWindowExposed(form->widget()))
        qFatal("the test window was never shown");
    // Let the first full paint pass
    QCoreApplication::processEvents();
}

void TestPictureBox::startsWithBackColor()
{
    QCOMPARE(box->BackColor(), TealBack);
    QCOMPARE(box->widget()->geometry(), QRect(272, 8, 256, 256));
    // A fresh box holds exactly what a Raster made from the back colour holds.
    QVERIFY(box->image() == Pixels::Raster(TealBack));
    QCOMPARE(box->Point(0.0f, 0.0f), TealBack);
    QCOMPARE(box->Point(255.0f, 255.0f), TealBack);
}

void TestPictureBox::pointPicksTheNearestPixel_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("column"); // -1: outside, Point gives -1
    QTest::addColumn<int>("row");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("origin") << 0.0f << 0.0f << 0 << 0;
    // Ties go to the even neighbour: 0.5 and 2.5 drop to 0 and 2, while 1.5 and 3.5 rise to 2 and
    // 4.
    QTest::newRow("halves to even, down") << 0.5f << 2.5f << 0 << 2;
    QTest::newRow("halves to even, up") << 1.5f << 3.5f << 2 << 4;
    QTest::newRow("centre of the box") << 127.5f << 127.5f << 128 << 128;
    QTest::newRow("below a half") << 10.49f << 200.4999f << 10 << 200;
    QTest::newRow("above a half") << 10.51f << 200.5001f << 11 << 201;
    // -0.5 ties to zero and still reads pixel 0, while anything just below it rounds to -1 and is
    // outside.
    QTest::newRow("minus a half is pixel 0") << -0.5f << -0.5f << 0 << 0;
    QTest::newRow("just below minus a half") << -0.50001f << 3.0f << -1 << -1;
    QTest::newRow("last pixel") << 255.0f << 255.49998f << 255 << 255;
    // 255.5 ties to the even 256, one past the last pixel.
    QTest::newRow("255.5 rounds to 256, outside") << 255.5f << 0.0f << -1 << -1;
    QTest::newRow("row outside") << 3.0f << 256.0f << -1 << -1;
    QTest::newRow("negative column") << -1.0f << 3.0f << -1 << -1;
    // NaN and both infinities count as outside rather than being rounded to any pixel.
    QTest::newRow("NaN") << nan << 3.0f << -1 << -1;
    QTest::newRow("infinity") << 3.0f << inf << -1 << -1;
    QTest::newRow("minus infinity") << -inf << 3.0f << -1 << -1;
    // 3e9 lies beyond int range and still reads as outside.
    QTest::newRow("far outside") << 3e9f << 3.0f << -1 << -1;
}

void TestPictureBox::pointPicksTheNearestPixel()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, column);
    QFETCH(int, row);

    // Filling every pixel with its naming colour lets the returned colour tell which pixel was
    // picked.
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i)
            box->PSet(float(i), float(j), namingColor(i, j));
    const std::int32_t expected = column < 0 ? -1 : namingColor(column, row);
    QCOMPARE(box->Point(x, y), expected);
}

void TestPictureBox::pointAgreesWithTheRaster()
{
    // The same pixels in the box and in a headless raster read the same at
    // every fractional coordinate, in range and out of it
    Pixels::Raster raster;
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i) {
            box->PSet(float(i), float(j), namingColor(i, j));
            raster.setPixel(i, j, namingColor(i, j));
        }
    const TestSeed seed;
    std::mt19937 random(seed.value());
    // Coordinates reach 2 past each edge of the square, so outside reads are compared too.
    std::uniform_real_distribution<float> coordinate(-2.0f, 258.0f);
    // Yields -2 to 257, so the half trials run from -1.5 to 257.5, just past both edges.
    std::uniform_int_distribution<int> half(-2, 257);
    for (int trial = 0; trial < 20000; ++trial) {
        // Every other trial sits exactly on a half, where rounding decides
        const float x = trial % 2 ? coordinate(random) : float(half(random)) + 0.5f;
        const float y = coordinate(random);
        // Stops at the first mismatch, printed with nine significant digits so the float shows
        // exactly.
        if (box->Point(x, y) != raster.point(x, y))
            QFAIL(qPrintable(QStringLiteral("Point(%1, %2) differs from the raster")
                                 .arg(double(x), 0, 'g', 9)
                                 .arg(double(y), 0, 'g', 9)));
    }
}

void TestPictureBox::psetSetsOnePixel_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("column"); // -1: outside, nothing changes
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expectedPixel");

    QTest::newRow("whole coordinates") << 3.0f << 4.0f << 0x00112233 << 3 << 4 << 0x00112233;
    // 2.5 ties down to 2 and 7.5 up to 8, both to the even neighbour.
    QTest::newRow("fraction, halves to even") << 2.5f << 7.5f << 0x00FFFFFF << 2 << 8 << 0x00FFFFFF;
    QTest::newRow("black") << 255.0f << 255.0f << 0 << 255 << 255 << 0;
    // Only the low three bytes are stored: 0x7F0000FF reads back as 0x000000FF.
    QTest::newRow("high byte ignored") << 9.0f << 9.0f << 0x7F0000FF << 9 << 9 << 0x000000FF;
    QTest::newRow("outside right") << 256.0f << 4.0f << 0x00FFFFFF << -1 << -1 << 0;
    // -0.6 rounds to -1, above the first row.
    QTest::newRow("outside above") << 4.0f << -0.6f << 0x00FFFFFF << -1 << -1 << 0;
}

void TestPictureBox::psetSetsOnePixel()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, color);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, expectedPixel);

    box->PSet(x, y, color);
    const Pixels::Raster &image = box->image();
    int changed = 0;
    // Counting pixels unlike TealBack proves PSet touched exactly one pixel, or none for outside
    // rows; no row writes TealBack itself, so the written pixel always counts.
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i)
            if (image.pixel(i, j) != TealBack)
                ++changed;
    if (column < 0) {
        QCOMPARE(changed, 0);
        return;
    }
    QCOMPARE(changed, 1);
    QCOMPARE(image.pixel(column, row), expectedPixel);
    QCOMPARE(box->Point(float(column), float(row)), expectedPixel);
}

void TestPictureBox::pictureShownUnscaledOverBackColor()
{
    // 300 x 2: wider than the box, so its right part is cut off
    QImage picture(300, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 300; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y * 100, 7));
    box->setPicture(picture);

    // The picture lands top left, pixel for pixel: qRgb(0, 0, 7) reads as 0x00070000, and at
    // column 255, row 1, qRgb(255, 100, 7) reads as 0x000764FF; columns 256 to 299 fall outside.
    QCOMPARE(box->Point(0.0f, 0.0f), 0x00070000);
    QCOMPARE(box->Point(255.0f, 1.0f), 0x000764FF);
    QCOMPARE(box->Point(17.0f, 1.0f), 0x00076411);
    // Below the picture's two rows the back colour still shows.
    QCOMPARE(box->Point(17.0f, 2.0f), TealBack);
    QCOMPARE(box->Point(255.0f, 255.0f), TealBack);
    QCOMPARE(box->Point(256.0f, 0.0f), -1);
}

void TestPictureBox::pictureReplacesDrawing()
{
    box->PSet(100.0f, 100.0f, 0x00FFFFFF);
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    box->setPicture(picture);
    // qRgb(1, 2, 3) reads as 0x00030201, and the pixel drawn at (100, 100) is back to the back
    // colour, so the picture replaced the whole store, not only its own 1 by 1 area.
    QCOMPARE(box->Point(0.0f, 0.0f), 0x00030201);
    QCOMPARE(box->Point(100.0f, 100.0f), TealBack);
}

void TestPictureBox::repaintsOnlyTheColumnDrawn()
{
    showForm();
    PaintLog log(box->widget());
    for (int y = 0; y < 256; ++y)
        box->PSet(7.0f, float(y), 0x00FFFFFF);
    // PSet only marks pixels; no paint happens until events are processed.
    QVERIFY(log.paints.isEmpty());

    Controls::DoEvents();
    // All 256 writes to column 7 merge into one paint of just that column.
    QCOMPARE(log.paints.size(), 1);
    QCOMPARE(log.paints.front(), QRegion(7, 0, 1, 256));

    // Nothing more to paint at the next yield
    Controls::DoEvents();
    QCOMPARE(log.paints.size(), 1);
}

void TestPictureBox::repaintsAPixelSetOutsideDoEvents()
{
    showForm();
    PaintLog log(box->widget());
    box->PSet(30.0f, 40.0f, 0x00FFFFFF);
    // QTRY_COMPARE runs the event loop while it waits, so the paint arrives without DoEvents and
    // covers the single pixel.
    QTRY_COMPARE(log.paints.size(), 1);
    QCOMPARE(log.paints.front(), QRegion(30, 40, 1, 1));
}

void TestPictureBox::paintShowsTheImagePixelForPixel()
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgba(x * 6, y * 8, 200, 255));
    box->setPicture(picture);
    // Every third diagonal pixel is drawn, both over the picture and past it, so the grab covers
    // both sources.
    for (int y = 0; y < 256; y += 3)
        box->PSet(float(y), float(y), 0x000000FF);
    showForm();

    const QPixmap shown = box->widget()->grab();
    const qreal ratio = shown.devicePixelRatio();
    const int scale = qRound(ratio);
    // The grab is at the screen's device pixel ratio; only a whole-number ratio maps each image
    // pixel to an exact block.
    QCOMPARE(qreal(scale), ratio);
    // Converted to RGB32 so each device pixel compares with qRgb of its image pixel, unpacked from
    // the colour long with red in the low byte.
    const QImage pixels = shown.toImage().convertToFormat(QImage::Format_RGB32);
    // The grab covers exactly the box: 256 image pixels each way, times the scale.
    QCOMPARE(pixels.size(), QSize(256 * scale, 256 * scale));
    // Every image pixel becomes a scale x scale block, never a blend
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y) != qRgb(box->image().pixel(x / scale, y / scale) & 0xFF,
                                           box->image().pixel(x / scale, y / scale) >> 8 & 0xFF,
                                           box->image().pixel(x / scale, y / scale) >> 16 & 0xFF))
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) at scale %3").arg(x).arg(y).arg(scale)));
}

void TestPictureBox::doEventsRunsPendingEvents()
{
    bool ran = false;
    // Queued, so the lambda can only run once events are processed; DoEvents must run it before
    // returning.
    QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
    Controls::DoEvents();
    QVERIFY(ran);
}

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
