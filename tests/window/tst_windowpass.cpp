/*
 * Checks the window's render pass against a headless one: each data row is applied to both the
 * window and a Render::HeadlessHost, and the two images must match pixel for pixel. Other tests
 * watch the pass from inside the event loop, through a paint filter or a zero-interval timer that
 * fires at each yield. init shows a fresh window before every test and cleanup destroys it, so
 * each test starts from the start-up slider positions.
 */
#include "windowpass.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Records the region of every paint of one widget.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }
    std::vector<QRect> paints;

protected:
    // Sees every event sent to the watched widget, but keeps only paints.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(static_cast<QPaintEvent *>(event)->rect());
        // Returning false lets the widget paint as usual; the log only watches.
        return false;
    }
};

} // namespace

class TestWindowPass : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameImageAsHeadless_data();
    void sameImageAsHeadless();
    void repaintsColumnByColumn();
    void buttonDisabledForThePass();
    void secondPassStartsFromTheSettings();

private:
    std::unique_ptr<Form1> window;
};

void TestWindowPass::init()
{
    window = std::make_unique<Form1>();
    showAndSettle(*window);
}

void TestWindowPass::cleanup()
{
    window.reset();
}

void TestWindowPass::sameImageAsHeadless_data()
{
    QTest::addColumn<PassSettings>("settings");

    // Each row starts from the PassSettings defaults and overrides only the named fields, which
    // must appear in declaration order; "lens 60", for instance, sets focalLength 100 and lens
    // true and keeps every other field at its start value.
    const auto row = [](const char *name, PassSettings s) { QTest::newRow(name) << s; };
    row("start-up, orthographic", {});
    row("start-up lens factor", {.lens = true});
    row("lens 0.0001", {.focalLength = 0, .lens = true});
    row("lens 60", {.focalLength = 100, .lens = true});
    row("lens factor set, orthographic chosen", {.focalLength = 3});
    row("coloured light from the north-east",
        {.latitude = 45, .longitude = 45, .red = 255, .green = 128, .blue = 30, .intensity = 250, .gamma = 50,
         .phong = 1000});
    row("light from behind", {.longitude = 180});
    row("flat disc, Phong 0", {.latitude = -30, .longitude = 60, .phong = 0});
    row("channels past the limit", {.intensity = 1000, .gamma = 1, .phong = 0});
    row("power 0", {.intensity = 0});
    row("textured, orthographic", {.latitude = 10, .longitude = -20, .textured = true});
    row("textured, lens", {.focalLength = 80, .lens = true, .longitude = 30, .gamma = 220, .textured = true});
}

void TestWindowPass::sameImageAsHeadless()
{
    QFETCH(PassSettings, settings);

    applySettings(*window, settings);
    clickStartRendering(*window);
    // The click returns only once the pass has, so all 256 columns are drawn by this point.
    QCOMPARE(columnsDrawn(*window), 256);

    Render::HeadlessHost host;
    const Render::Settings passSettings = applySettings(host, settings);
    Render::Context context;
    // The headless pass must run to the end rather than stop early, or the comparison would be
    // against a partial image.
    QCOMPARE(Render::renderPass(passSettings, host, context), Render::PassResult::Finished);
    const QString difference = firstDifference(window->Picture1.image(), host.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The button is enabled again once the pass has ended.
    QVERIFY(window->Command3.Enabled());
}

void TestWindowPass::repaintsColumnByColumn()
{
    PaintLog log(window->Picture1.widget());
    clickStartRendering(*window);
    // One repaint per yield, of the column just drawn, in order
    QCOMPARE(int(log.paints.size()), 256);
    // Column c must repaint exactly the rectangle (c, 0, 1, 256): one pixel wide and the full
    // height of the box.
    for (int column = 0; column < 256; ++column)
        QCOMPARE(log.paints[column], QRect(column, 0, 1, 256));
}

void TestWindowPass::buttonDisabledForThePass()
{
    QSignalSpy clicks(&window->Command3, &Controls::CommandButton::Click);
    std::vector<bool> enabledAtYields;
    QTimer ticker;
    ticker.setInterval(0);
    // Fires whenever the pass yields to the event loop; yields before the first column or after
    // the last are skipped.
    connect(&ticker, &QTimer::timeout, this, [&] {
        const int drawn = columnsDrawn(*window);
        if (drawn == 0 || drawn == 256)
            return;
        enabledAtYields.push_back(window->Command3.Enabled());
        // A click on the disabled button starts nothing
        if (enabledAtYields.size() == 3)
            QTest::mouseClick(window->Command3.widget(), Qt::LeftButton);
    });
    ticker.start();
    clickStartRendering(*window);
    ticker.stop();

    // At least 100 yields fell between the first and last columns, so the check saw most of the
    // pass.
    QVERIFY(enabledAtYields.size() >= 100);
    QCOMPARE(std::count(enabledAtYields.begin(), enabledAtYields.end(), true), 0);
    // Only the click that started the pass counts; the click at the third yield emitted no Click.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(window->Command3.Enabled());
}

void TestWindowPass::secondPassStartsFromTheSettings()
{
    // The pass does not clear the box; the next one redraws every pixel
    // with the settings it reads at its own start
    clickStartRendering(*window);
    // Differs from the first pass in focal length, projection and red, so stale pixels would show.
    const PassSettings lens{.focalLength = 90, .lens = true, .red = 10};
    applySettings(*window, lens);
    clickStartRendering(*window);

    Render::HeadlessHost host;
    const Render::Settings passSettings = applySettings(host, lens);
    Render::Context context;
    Render::renderPass(passSettings, host, context);
    const QString difference = firstDifference(window->Picture1.image(), host.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestWindowPass)
#include "tst_windowpass.moc"
