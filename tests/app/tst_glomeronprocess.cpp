// glomeron as a user starts it: what it prints, and how it ends, for help,
// the version, a wrong command line (with or without a display), Qt's own
// options, no display and a full output.
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

// The environment of a desktop with no display at all, on the platform X
// programs use.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

Run run(const QStringList &arguments, const QProcessEnvironment &environment,
        const QString &outputFile = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(GLOMERON), arguments);
    Run result;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// A window program started and stopped again once it has written `awaited`
// to standard error: whether it was still running then, and what it wrote.
struct Started {
    bool running = false;
    QByteArray err;
};

Started start(const QStringList &arguments, const QProcessEnvironment &environment, const QByteArray &awaited)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLOMERON), arguments);
    Started started;
    QDeadlineTimer deadline(20000);
    while (!started.err.contains(awaited) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        started.err += process.readAllStandardError();
    }
    started.running = started.err.contains(awaited) && process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    started.err += process.readAllStandardError();
    return started;
}

} // namespace

class TestGlomeronProcess : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void usageErrors_data();
    void usageErrors();
    void qtOptionsAreQts_data();
    void qtOptionsAreQts();
    void qtMessagesWhileOpeningArePassedOn();
    // Each in a ctest entry of its own, reported as skipped where the
    // machine lacks what it needs.
    void noDisplay();
    void helpToAFullDevice();
};

void TestGlomeronProcess::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expectedStart");
    QTest::addColumn<bool>("wholeOutput");

    const QByteArray version = "glomeron " GLOMERON_VERSION " (MIT License)\n";
    const QByteArray usage = "Usage: glomeron [OPTION]... [PICTURE]\n";
    QTest::newRow("--version") << QStringList{"--version"} << version << true;
    QTest::newRow("--help") << QStringList{"--help"} << usage << false;
    QTest::newRow("-h") << QStringList{"-h"} << usage << false;
    QTest::newRow("--help with a picture") << QStringList{"earth.bmp", "--help"} << usage << false;
    QTest::newRow("--version after Qt's option") << QStringList{"-platform", "xcb", "--version"} << version << true;
}

void TestGlomeronProcess::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expectedStart);
    QFETCH(bool, wholeOutput);

    const Run result = run(arguments, withoutDisplay());
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    if (wholeOutput)
        QCOMPARE(result.out, expectedStart);
    else
        QVERIFY2(result.out.startsWith(expectedStart) && result.out.contains("--version"), result.out.constData());
}

void TestGlomeronProcess::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QByteArray>("firstLine");

    // The same with a display or without one: the line is read first
    for (const bool display : {true, false}) {
        const char *const where = display ? "offscreen" : "no display";
        QTest::addRow("unknown option, %s", where)
            << QStringList{"--bogus"} << display << QByteArray("glomeron: Unknown option 'bogus'.\n");
        QTest::addRow("unknown option after Qt's, %s", where)
            << QStringList{"-platform", "offscreen", "-bogus"} << display
            << QByteArray("glomeron: Unknown option 'bogus'.\n");
        QTest::addRow("two pictures, %s", where)
            << QStringList{"a.bmp", "b.bmp"} << display << QByteArray("glomeron: one picture at most, not 2\n");
        QTest::addRow("Qt's option without its value, %s", where)
            << QStringList{"a.bmp", "-style"} << display << QByteArray("glomeron: Missing value after '-style'.\n");
    }
}

void TestGlomeronProcess::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(QByteArray, firstLine);

    QProcessEnvironment environment = withoutDisplay();
    if (display)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run result = run(arguments, environment);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(result.err.endsWith(firstLine + "Try 'glomeron --help' for more information.\n"), result.err.constData());
}

void TestGlomeronProcess::qtOptionsAreQts_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("-platform, -style, -display") << QStringList{"-platform", "offscreen", "-style", "fusion", "-display", ":99"};
    QTest::newRow("two dashes, whole in one") << QStringList{"--platform", "offscreen", "-style=fusion", "-reverse"};
    QTest::newRow("a title that looks like an option") << QStringList{"-platform", "offscreen", "-qwindowtitle", "-x"};
}

void TestGlomeronProcess::qtOptionsAreQts()
{
    // Without a display on the X platform: only Qt taking "-platform" opens
    // the window, and the picture after the options is the one loaded
    QFETCH(QStringList, options);
    const QByteArray loading = "glomeron: cannot load the texture from \"missing.bmp\"";
    const Started started = start(options + QStringList{"missing.bmp"}, withoutDisplay(), loading);
    QVERIFY2(started.running, started.err.constData());
    QVERIFY2(!started.err.contains("Unknown option") && !started.err.contains("cannot open a display"),
             started.err.constData());
}

void TestGlomeronProcess::qtMessagesWhileOpeningArePassedOn()
{
    // Held back until the display is known to open, then written all the
    // same: here Qt's report of the plugins it loads, before the window's
    // own first words
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    const QByteArray loading = "glomeron: cannot load the texture from \"missing.bmp\"";
    const Started started = start({QStringLiteral("missing.bmp")}, environment, loading);
    QVERIFY2(started.running, started.err.constData());
    const qsizetype loaded = started.err.indexOf("libqoffscreen");
    QVERIFY2(loaded >= 0 && started.err.indexOf(loading) > loaded, started.err.constData());
}

void TestGlomeronProcess::noDisplay()
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    if (QDir(plugins).entryList({QStringLiteral("*qxcb*")}).isEmpty())
        QSKIP("Qt's X platform is not installed here");
    const Run result = run({}, withoutDisplay());
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray("glomeron: cannot open a display: set DISPLAY, or use glomeron-render without a window\n"));
}

void TestGlomeronProcess::helpToAFullDevice()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("this machine has no /dev/full");
    const Run result = run({QStringLiteral("--help")}, withoutDisplay(), QStringLiteral("/dev/full"));
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QByteArray("glomeron: cannot write to standard output: No space left on device\n"));
}

QTEST_GUILESS_MAIN(TestGlomeronProcess)
#include "tst_glomeronprocess.moc"
