// glomeron as a user starts it: what it prints, and how it ends, for help,
// the version, a wrong command line, no display and a full output.
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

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

} // namespace

class TestGlomeronProcess : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void usageErrors_data();
    void usageErrors();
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
    QTest::addColumn<QByteArray>("firstLine");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << QByteArray("glomeron: Unknown option 'bogus'.\n");
    QTest::newRow("unknown option after Qt's")
        << QStringList{"-platform", "offscreen", "-bogus"} << QByteArray("glomeron: Unknown option 'bogus'.\n");
    QTest::newRow("two pictures") << QStringList{"a.bmp", "b.bmp"}
                                  << QByteArray("glomeron: one picture at most, not 2\n");
}

void TestGlomeronProcess::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, firstLine);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run result = run(arguments, environment);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(result.err.endsWith(firstLine + "Try 'glomeron --help' for more information.\n"), result.err.constData());
}

void TestGlomeronProcess::qtMessagesWhileOpeningArePassedOn()
{
    // Held back until the display is known to open, then written all the
    // same: here Qt's report of the plugins it loads
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    const Run result = run({QStringLiteral("--bogus")}, environment);
    QCOMPARE(result.exitCode, 2);
    const qsizetype loaded = result.err.indexOf("libqoffscreen");
    const qsizetype usage = result.err.indexOf("glomeron: Unknown option 'bogus'.\nTry 'glomeron --help'");
    QVERIFY2(loaded >= 0 && usage > loaded, result.err.constData());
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
