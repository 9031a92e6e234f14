// "save sphere" onto a file system that fails, made for the test as root in
// a private mount namespace: full to the last byte, and read-only. What
// such a write does to the files is the safe-write library's to test; here
// the failure must reach the user, as a message box and a line on standard
// error that name the file and the reason. Without root the program
// reports itself skipped.
#include "filefixture.h"
#include "support/tmpfsfolder.h"

#include <QApplication>
#include <QTest>

#include <memory>

using Condition = TmpfsFolder::Condition;

class TestSaveFailures : public QObject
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

void TestSaveFailures::initTestCase()
{
    Controls::FileDialog::setForceQtDialog(true);
}

void TestSaveFailures::init()
{
    disk = std::make_unique<TmpfsFolder>();
    QVERIFY2(disk->error.isEmpty(), qPrintable(disk->error));
}

void TestSaveFailures::cleanup()
{
    disk.reset();
}

void TestSaveFailures::failureReachesTheUser_data()
{
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<QString>("reason"); // what the box says
    QTest::newRow("disk full to the last byte") << Condition::Full << "no space left on the device";
    QTest::newRow("read-only file system") << Condition::ReadOnly << "the file system is read-only";
}

void TestSaveFailures::failureReachesTheUser()
{
    QFETCH(Condition, condition);
    QFETCH(QString, reason);

    const QString arranged = disk->arrange(condition, QStringLiteral("sphere.bmp"), "the user's own picture");
    QVERIFY2(arranged.isEmpty(), qPrintable(arranged));
    const QString file = disk->path(QStringLiteral("sphere.bmp"));

    Window window;
    window.picture1.PSet(5.0f, 6.0f, 0x00112233);
    verifyFailedSaveOver(window, file, reason);
}

PRIVATE_MOUNTS_TEST_MAIN(TestSaveFailures, QApplication)
#include "tst_savefailures.moc"
