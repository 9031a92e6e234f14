// A window that another program destroys (X11's DestroyNotify for it, which
// "xdotool windowclose" causes) counts as closed: a running pass stops at
// its next column and the program ends with status 0.
//
// Offscreen, the test hands the window the very event the X11 platform
// passes on, through the same native event filters; under Xvfb, where it is
// installed, another X client really destroys the window of a running
// glomeron window.
#include "windowpass.h"

#include <QAbstractEventDispatcher>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char *const DestroyedDuringPassChild = "--destroyed-during-a-pass";

// What the X11 platform passes on when window `id` has been destroyed.
bool deliverDestroyNotify(WId id)
{
    xcb_destroy_notify_event_t event{};
    event.response_type = XCB_DESTROY_NOTIFY;
    event.event = xcb_window_t(id);
    event.window = xcb_window_t(id);
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

// Destroys window `id` from a connection of its own, as another program
// would; false when the display cannot be reached.
bool destroyFromOutside(WId id)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_void_cookie_t destroyed = xcb_destroy_window_checked(connection, xcb_window_t(id));
    xcb_generic_error_t *error = xcb_request_check(connection, destroyed);
    xcb_disconnect(connection);
    std::free(error);
    return !error;
}

// The program's own start, with the window destroyed from outside after a
// few columns of a pass. Prints the columns drawn then and at the end; the
// exit status is the event loop's.
int destroyedDuringPass(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Form1 window;
    window.Show();
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    int drawnAtDestroy = -1;
    AtColumn destroyer(window, 10, [&] {
        drawnAtDestroy = columnsDrawn(window);
        const WId id = window.form.widget()->winId();
        if (!onX)
            deliverDestroyNotify(id);
        else if (!destroyFromOutside(id))
            std::fputs("could not destroy the window\n", stderr);
    });
    QTimer::singleShot(0, &window, [&] { window.Command3.press(); });
    const int status = QApplication::exec();
    std::printf("%d %d\n", drawnAtDestroy, columnsDrawn(window));
    return status;
}

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runChild(const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(DestroyedDuringPassChild)});
    Run run;
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    if (child.exitStatus() == QProcess::NormalExit)
        run.status = child.exitCode();
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    return run;
}

// The child stopped its pass where the window went, and ended with status 0.
void verifyStoppedAndEnded(const Run &run)
{
    QVERIFY2(run.status == 0, run.err.constData());
    const QList<QByteArray> drawn = run.out.trimmed().split(' ');
    QCOMPARE(drawn.size(), 2);
    const int atDestroy = drawn[0].toInt();
    const int atEnd = drawn[1].toInt();
    QVERIFY(atDestroy >= 10);
    // Noticed at the yield after the destruction, or the one after that
    QVERIFY2(atEnd >= atDestroy && atEnd < 256, run.out.constData());
}

} // namespace

class TestWindowGone : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aDestroyedWindowIsClosed();
    void otherWindowsGoingChangeNothing();
    void aPassStopsAndTheProgramEnds();
    void underX11();

private:
    std::unique_ptr<Form1> window;
};

void TestWindowGone::init()
{
    window = std::make_unique<Form1>();
    showAndSettle(*window);
}

void TestWindowGone::cleanup()
{
    window.reset();
}

void TestWindowGone::aDestroyedWindowIsClosed()
{
    // Qt's own handling goes on
    QVERIFY(!deliverDestroyNotify(window->form.widget()->winId()));
    QTRY_VERIFY(window->form.closing());
    QVERIFY(!window->form.widget()->isVisible());
}

void TestWindowGone::otherWindowsGoingChangeNothing()
{
    const WId id = window->form.widget()->winId();
    QVERIFY(!deliverDestroyNotify(id + 1));
    QTest::qWait(20);
    QVERIFY(!window->form.closing());
    QVERIFY(window->form.widget()->isVisible());
}

void TestWindowGone::aPassStopsAndTheProgramEnds()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    verifyStoppedAndEnded(runChild(environment));
}

void TestWindowGone::underX11()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed here");
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    if (QDir(plugins).entryList({QStringLiteral("*qxcb*")}).isEmpty())
        QSKIP("Qt's X platform is not installed here");
    // A display of its own, whose number Xvfb writes once it is ready
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    QVERIFY2(number.contains('\n'), server.readAllStandardError().constData());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    // libxkbcommon-x11 hands strndup a name that is not NUL-terminated,
    // which C allows and strndup reads no further than its length; a
    // sanitizer's strict string checks call it an overflow all the same
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":strict_string_checks=0"));
    const Run run = runChild(environment);
    server.terminate();
    server.waitForFinished();
    verifyStoppedAndEnded(run);
    // Nothing reported about the window that went
    QVERIFY2(!run.err.contains("BadWindow") && !run.err.contains("XCB error") && !run.err.contains("could not destroy"),
             run.err.constData());
}

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], DestroyedDuringPassChild) == 0)
        return destroyedDuringPass(argc, argv);
    QApplication app(argc, argv);
    TestWindowGone test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowgone.moc"
