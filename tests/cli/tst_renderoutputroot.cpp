// glomeron-render onto a file system that fails, made for the test as root
// in a private mount namespace that the program inherits: full to the last
// byte, and read-only. What such a write does to the files is the
// safe-write library's to test; here the failure must reach the user, as
// exit status 1 and one line on standard error naming the file and the
// reason. Without root the program reports itself skipped.
#include "renderprocess.h"
#include "support/tmpfsfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include <memory>

using Condition = TmpfsFolder::Condition;

class TestRenderOutputRoot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failureReachesTheUser_data();
    void failureReachesTheUser();

private:
    std::unique_ptr<TmpfsFolder> disk;
};

void TestRenderOutputRoot::initTestCase()
{
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

void TestRenderOutputRoot::init()
{
    disk = std::make_unique<TmpfsFolder>();
    QVERIFY2(disk->error.isEmpty(), qPrintable(disk->error));
}

void TestRenderOutputRoot::cleanup()
{
    disk.reset();
}

void TestRenderOutputRoot::failureReachesTheUser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<QString>("reason");
    // Full to the last byte: not even the small PNG fits
    QTest::newRow("disk full, replacing a PNG") << "sphere.png" << Condition::Full << "no space left on the device";
    QTest::newRow("read-only file system, replacing a bitmap")
        << "sphere.bmp" << Condition::ReadOnly << "the file system is read-only";
}

void TestRenderOutputRoot::failureReachesTheUser()
{
    QFETCH(QString, name);
    QFETCH(Condition, condition);
    QFETCH(QString, reason);

    const QString arranged = disk->arrange(condition, name, "the old picture");
    QVERIFY2(arranged.isEmpty(), qPrintable(arranged));
    const QString output = disk->path(name);

    const RenderRun run = runRender({output});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("glomeron-render: cannot write '%1': %2\n").arg(output, reason));
}

PRIVATE_MOUNTS_TEST_MAIN(TestRenderOutputRoot, QCoreApplication)
#include "tst_renderoutputroot.moc"
