// glomeron-render onto file systems that fail, made for the test as root in
// a private mount namespace that the program inherits: a disk too small or
// full, a read-only file system, private twins of /dev/null and /dev/full,
// and a block device. Without root the program reports itself skipped.
#include "renderprocess.h"
#include "support/filestate.h"
#include "support/privatemounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

using FileState::entries;
using FileState::NodeStatus;
using FileState::statusOf;
using FileState::writeAll;


} // namespace

class TestRenderOutputRoot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failingOutput_data();
    void failingOutput();

private:
    QString path(const QString &name) const { return QDir(mountPoint).filePath(name); }
    std::unique_ptr<QTemporaryDir> folder;
    QString mountPoint;
};

void TestRenderOutputRoot::initTestCase()
{
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

void TestRenderOutputRoot::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    mountPoint = folder->filePath(QStringLiteral("mounted"));
    QVERIFY(QDir().mkdir(mountPoint));
    const QString mounted = PrivateMounts::mountTmpfs(mountPoint, 64 * 1024);
    QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
}

void TestRenderOutputRoot::cleanup()
{
    PrivateMounts::unmount(mountPoint);
}

void TestRenderOutputRoot::failingOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup"); // "new", "old", "full", "read-only", "null", "full device", "block"
    QTest::addColumn<QString>("reason"); // empty: exit 0

    // 64 kB: room for the old file, not for the 192 kB bitmap
    QTest::newRow("disk too small, new bitmap") << "sphere.bmp" << "new" << "no space left on the device";
    QTest::newRow("disk too small, replacing a bitmap") << "sphere.bmp" << "old" << "no space left on the device";
    // Full to the last byte: not even the small PNG fits
    QTest::newRow("disk full, replacing a PNG") << "sphere.png" << "full" << "no space left on the device";
    QTest::newRow("read-only file system, new file") << "sphere.bmp" << "read-only" << "the file system is read-only";
    QTest::newRow("read-only file system, old file") << "sphere.png" << "read-only old" << "the file system is read-only";
    QTest::newRow("a twin of /dev/null stays a device") << "device" << "null" << "";
    QTest::newRow("a twin of /dev/full") << "device" << "full device" << "no space left on the device";
    QTest::newRow("a block device")
        << "device" << "block" << "it is a block device (a disk or a partition), which this program never writes to";
}

void TestRenderOutputRoot::failingOutput()
{
    QFETCH(QString, name);
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    const QString output = path(name);
    const QByteArray old("the old picture");
    if (setup == "old" || setup == "full" || setup == "read-only old")
        QVERIFY(writeAll(output, old));
    if (setup == "full") {
        const QString filled = PrivateMounts::fillUp(mountPoint);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
    }
    if (setup.startsWith(QLatin1String("read-only"))) {
        const QString readOnly = PrivateMounts::remountReadOnly(mountPoint);
        QVERIFY2(readOnly.isEmpty(), qPrintable(readOnly));
    }
    if (setup == "null" || setup == "full device") {
        const QString made = PrivateMounts::makeCharacterDevice(output, 1, setup == "null" ? 3 : 7);
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
    if (setup == "block") {
        const QString made = PrivateMounts::makeBlockDevice(output, 7, 200);
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
    const NodeStatus nodeBefore = statusOf(output);
    const QByteArray before = name == "device" ? QByteArray() : readAll(output);
    const QStringList listing = entries(mountPoint);

    const RenderRun run = runRender({output});
    QCOMPARE(run.exitCode, reason.isEmpty() ? 0 : 1);
    QCOMPARE(run.err,
             reason.isEmpty() ? QString() : QStringLiteral("glomeron-render: cannot write '%1': %2\n").arg(output, reason));
    QVERIFY(statusOf(output) == nodeBefore);
    if (name != "device")
        QCOMPARE(readAll(output), before);
    QCOMPARE(entries(mountPoint), listing);
}

PRIVATE_MOUNTS_TEST_MAIN(TestRenderOutputRoot, QCoreApplication)
#include "tst_renderoutputroot.moc"
