// "save sphere" onto file systems that fail, made for the test as root in a
// private mount namespace: a disk too small or full to the last byte, a
// read-only file system, and private twins of /dev/full and /dev/null.
// Every failure shows its message box and leaves the old file as it was, with
// nothing beside it. Without root the program reports itself skipped.
#include "files/filecommands.h"
#include "filefixture.h"
#include "support/filestate.h"
#include "support/modaldriver.h"
#include "support/privatemounts.h"
#include "support/stderrcapture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

using FileState::NodeStatus;
using FileState::statusOf;

} // namespace

class TestSaveFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveOntoAFailingFileSystem_data();
    void saveOntoAFailingFileSystem();

private:
    QString path(const QString &name) const { return QDir(mountPoint).filePath(name); }
    std::unique_ptr<QTemporaryDir> folder;
    QString mountPoint;
};

void TestSaveFailures::initTestCase()
{
    Controls::FileDialog::setForceQtDialog(true);
}

void TestSaveFailures::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    mountPoint = folder->filePath(QStringLiteral("mounted"));
    QVERIFY(QDir().mkdir(mountPoint));
    const QString mounted = PrivateMounts::mountTmpfs(mountPoint, 64 * 1024);
    QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
}

void TestSaveFailures::cleanup()
{
    PrivateMounts::unmount(mountPoint);
}

void TestSaveFailures::saveOntoAFailingFileSystem_data()
{
    QTest::addColumn<QString>("target");   // "sphere.bmp", a file in the mount, or "device"
    QTest::addColumn<QString>("setup");    // "new", "old", "full", "read-only", "null", "full device"
    QTest::addColumn<QString>("reason");   // what the box says; empty: the save succeeds

    // 64 kB: room for the old file, not for the 192 kB bitmap
    QTest::newRow("disk too small, new file") << "sphere.bmp" << "new" << "no space left on the device";
    QTest::newRow("disk too small, replacing a file") << "sphere.bmp" << "old" << "no space left on the device";
    QTest::newRow("disk full to the last byte") << "sphere.bmp" << "full" << "no space left on the device";
    QTest::newRow("read-only file system") << "sphere.bmp" << "read-only" << "the file system is read-only";
    QTest::newRow("a twin of /dev/full") << "device" << "full device" << "no space left on the device";
    QTest::newRow("a twin of /dev/null stays a device") << "device" << "null" << "";
}

void TestSaveFailures::saveOntoAFailingFileSystem()
{
    QFETCH(QString, target);
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    const QString file = path(target);
    const QByteArray old("the user's own picture");
    if (setup != "new" && target != "device")
        QVERIFY(writeAll(file, old));
    if (setup == "full") {
        const QString filled = PrivateMounts::fillUp(mountPoint);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
    }
    if (setup == "read-only") {
        const QString readOnly = PrivateMounts::remountReadOnly(mountPoint);
        QVERIFY2(readOnly.isEmpty(), qPrintable(readOnly));
    }
    if (target == "device") {
        const QString made = PrivateMounts::makeCharacterDevice(file, 1, setup == "null" ? 3 : 7);
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
    const NodeStatus nodeBefore = statusOf(file);
    const QByteArray before = target == "device" ? QByteArray() : readAll(file);
    const QStringList listing = entries(mountPoint);

    Window window;
    window.picture1.PSet(5.0f, 6.0f, 0x00112233);
    QList<FailureBox> boxes;
    ModalDriver driver;
    driver.onFileDialog([&](QWidget *modal) { ModalDriver::typeFileName(modal, file); });
    if (nodeBefore.exists)
        driver.onMessageBox([](QWidget *modal) { ModalDriver::press(modal, QMessageBox::Yes); });
    if (!reason.isEmpty())
        driver.onMessageBox(recordFailureBox(boxes));
    StderrCapture errors;
    driver.start();
    Files::saveImageAs(window.cdlg, window.picture1, window.form.widget());
    const QString text = errors.text();

    QVERIFY2(driver.finished(), qPrintable(driver.failure()));
    if (reason.isEmpty()) {
        QCOMPARE(text, QString());
    } else {
        verifyFailureBox(boxes, QStringLiteral("save"), file, reason);
        verifyOneFailureLine(text, "save the image to", file);
    }
    QVERIFY(statusOf(file) == nodeBefore);
    if (target != "device")
        QCOMPARE(readAll(file), before);
    QCOMPARE(entries(mountPoint), listing);
}

PRIVATE_MOUNTS_TEST_MAIN(TestSaveFailures, QApplication)
#include "tst_savefailures.moc"
