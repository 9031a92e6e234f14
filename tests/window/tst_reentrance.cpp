/*
 * Checks what happens when something changes between the columns of a running pass. Each window
 * pass is matched against a headless Render::renderPass that takes the same action after the same
 * number of columns, and the two images must agree pixel for pixel. Sliders moved mid-pass update
 * their captions and fields at once, while the picture keeps the settings read at the start. A
 * fault in the pass is shown in a message box, and the window can still render afterwards. main
 * runs either the tests or, given the flag, a child program that closes its window mid-pass, so
 * the test can see how the process ends.
 */
#include "windowpass.h"
#include "support/floatbits.h"
#include "support/modaldriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Passed as argv[1] by closingEndsTheProgram, and checked first in main.
const char *const CloseDuringPassChild = "--close-during-a-pass";

// The glomeron program's own start, with the window closed after a few
// columns of a pass that a click started. Prints the columns drawn when the
// window was closed and when the program ended.
int closeDuringPass(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Form1 window;
    window.Show();
    int drawnAtClose = -1;
    // At 10 columns, records how many have been drawn, then closes the window from inside the
    // pass.
    AtColumn closer(window, 10, [&] {
        drawnAtClose = columnsDrawn(window);
        window.form.widget()->close();
    });
    // A zero-delay timer makes the click happen only once exec has started the event loop.
    QTimer::singleShot(0, &window, [&] { qobject_cast<QAbstractButton *>(window.Command3.widget())->click(); });
    const int status = QApplication::exec();
    // The parent reads these two numbers from standard output. Both are counted at the same points
    // in the pass.
    std::printf("%d %d\n", drawnAtClose, columnsDrawn(window));
    return status;
}

} // namespace

// Lets the data rows carry these function types through addColumn and QFETCH.
Q_DECLARE_METATYPE(std::function<void(Form1 &)>)
Q_DECLARE_METATYPE(std::function<void(Render::HeadlessHost &)>)

class TestReentrance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void betweenColumns_data();
    void betweenColumns();
    void slidersMovedDuringAPass();
    void faultIsReportedAndTheProgramGoesOn();
    void closingEndsTheProgram();

private:
    std::unique_ptr<Form1> window;
};

void TestReentrance::init()
{
    window = std::make_unique<Form1>();
    showAndSettle(*window);
}

void TestReentrance::cleanup()
{
    window.reset();
}

void TestReentrance::betweenColumns_data()
{
    using WindowAction = std::function<void(Form1 &)>;
    using HeadlessAction = std::function<void(Render::HeadlessHost &)>;
    QTest::addColumn<PassSettings>("settings");
    QTest::addColumn<int>("column");
    QTest::addColumn<WindowAction>("inWindow");
    QTest::addColumn<HeadlessAction>("inHeadless");

    // Each row pairs a window action with the same change on the headless host, applied after the
    // column count given next.
    QTest::newRow("orthographic, switched to lens: uniform columns")
        << PassSettings{} << 100 << WindowAction([](Form1 &f) { f.optFocus[0].setValue(true); })
        << HeadlessAction([](Render::HeadlessHost &h) { h.lens = true; });
    QTest::newRow("lens, switched to orthographic")
        << PassSettings{.focalLength = 60, .lens = true} << 120
        << WindowAction([](Form1 &f) { f.optFocus[1].setValue(true); })
        << HeadlessAction([](Render::HeadlessHost &h) { h.lens = false; });
    QTest::newRow("texture loaded")
        << PassSettings{.latitude = 20, .longitude = 30} << 90
        << WindowAction([](Form1 &f) { f.Picture2.setPicture(sampleTexture()); })
        << HeadlessAction([](Render::HeadlessHost &h) { h.textureBox = sampleTextureRaster(); });
    QTest::newRow("window closed: the pass stops")
        << PassSettings{.lens = true} << 40 << WindowAction([](Form1 &f) { f.form.widget()->close(); })
        << HeadlessAction([](Render::HeadlessHost &h) { h.stop = true; });
}

void TestReentrance::betweenColumns()
{
    QFETCH(PassSettings, settings);
    QFETCH(int, column);
    QFETCH(std::function<void(Form1 &)>, inWindow);
    QFETCH(std::function<void(Render::HeadlessHost &)>, inHeadless);

    applySettings(*window, settings);
    AtColumn trigger(*window, column, [&] { inWindow(*window); });
    clickStartRendering(*window);
    // The action fired no earlier than the requested column and below 256.
    QVERIFY(trigger.drawnAtAction >= column);
    QVERIFY(trigger.drawnAtAction < 256);
    QVERIFY(window->Command3.Enabled());

    // The headless pass takes the same action after as many columns
    Render::HeadlessHost host;
    const Render::Settings passSettings = applySettings(host, settings);
    // The headless host applies its matching action at the same column count the window reached
    // when it acted.
    host.onYield = [&](int finished) {
        if (finished == trigger.drawnAtAction)
            inHeadless(host);
    };
    Render::Context context;
    Render::renderPass(passSettings, host, context);
    // An empty string means the two images agree everywhere.
    const QString difference = firstDifference(window->Picture1.image(), host.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestReentrance::slidersMovedDuringAPass()
{
    // Every slider is moved at once, 77 columns into a pass that started from the start-up
    // settings.
    AtColumn trigger(*window, 77, [&] {
        window->scrGamma.setValue(250);
        window->scrIntensity.setValue(300);
        window->scrPhongCo.setValue(700);
        window->scrLatitude.setValue(45);
        window->scrLongitude.setValue(90);
        window->scrRGB[0].setValue(0);
        window->scrFocalLength.setValue(0);
    });
    clickStartRendering(*window);
    QVERIFY(trigger.drawnAtAction >= 77);

    // The handlers ran at once ...
    QCOMPARE(window->Label4.Caption(), QStringLiteral("Gamma: 2.50"));
    QCOMPARE(window->Label3.Caption(), QStringLiteral("Power: 3.00"));
    QCOMPARE(window->Label5.Caption(), QStringLiteral("Phong: 7.00"));
    QCOMPARE(window->Label1[0].Caption(), QStringLiteral("Lighting Angle: NE, 45'"));
    QCOMPARE(window->Label1[1].Caption(), QStringLiteral("Shadow: Declining, 90'"));
    // With red 0 and green and blue at 255 from the start-up values, the swatch reads 0x00FFFF00.
    QCOMPARE(window->Shape1.FillColor(), 0x00FFFF00);
    COMPARE_BITS(window->lensfactor, 0.0001f);
    const Graphics::Vector moved = Render::lightposFor(45, 90);
    COMPARE_BITS(window->lightpos.x, moved.x);
    COMPARE_BITS(window->lightpos.z, moved.z);

    // ... and the running pass kept what it read at its start
    Render::HeadlessHost startUp;
    Render::Context context;
    // A headless pass from default Settings stands for the window as it started, before the
    // sliders moved.
    Render::renderPass(Render::Settings(), startUp, context);
    const QString difference = firstDifference(window->Picture1.image(), startUp.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestReentrance::faultIsReportedAndTheProgramGoesOn()
{
    // A light direction of length 0 cannot be normalised: the pass faults
    // at its start
    window->lightpos = {0.0f, 0.0f, 0.0f, 0.0f};
    QString reported;
    ModalDriver driver;
    // Keeps the box's text for the check below, then presses Ok so the pass can return.
    driver.onMessageBox([&](QWidget *modal) {
        reported = qobject_cast<QMessageBox *>(modal)->text();
        ModalDriver::press(modal, QMessageBox::Ok);
    });
    driver.start();
    clickStartRendering(*window);
    QVERIFY2(driver.finished(), qPrintable(driver.failure()));

    QVERIFY2(reported.contains(QStringLiteral("division by zero")), qPrintable(reported));
    QVERIFY(window->Command3.Enabled());
    // The pass faulted before drawing any column, and the button is usable again.
    QCOMPARE(columnsDrawn(*window), 0);

    // The window goes on: a sound light direction renders as ever
    window->Form_Load();
    clickStartRendering(*window);
    Render::HeadlessHost startUp;
    Render::Context context;
    Render::renderPass(Render::Settings(), startUp, context);
    const QString difference = firstDifference(window->Picture1.image(), startUp.imageBox);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestReentrance::closingEndsTheProgram()
{
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    // Runs this same executable with the child flag, so that program ends on its own when its
    // window closes.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(CloseDuringPassChild)});
    QVERIFY(child.waitForFinished(30000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // The pass stopped at the yield where the window closed
    const QList<QByteArray> drawn = child.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(drawn.size(), 2);
    // The window closed at 10 or more columns, and the same count at exit shows that no column was
    // drawn after the close.
    QVERIFY(drawn[0].toInt() >= 10);
    QVERIFY(drawn[0].toInt() < 256);
    QCOMPARE(drawn[1], drawn[0]);
    // The time is only logged and is not checked.
    qInfo("the program ended %lld ms after it started", elapsed);
}

int main(int argc, char *argv[])
{
    // Child mode needs its own QApplication and event loop, so main branches before the test's
    // application is made.
    if (argc > 1 && std::strcmp(argv[1], CloseDuringPassChild) == 0)
        return closeDuringPass(argc, argv);
    QApplication app(argc, argv);
    TestReentrance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reentrance.moc"
