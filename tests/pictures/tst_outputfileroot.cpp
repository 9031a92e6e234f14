// Writing onto file systems that fail, made for the test as root in a
// private mount namespace: a full disk, a read-only file system, private
// twins of /dev/null and /dev/full, and a block device. Without root the
// program reports itself skipped.
#include "pictures/outputfile.h"
#include "pictures/outputfiletesting.h"
#include "support/filestate.h"
#include "support/privatemounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using Pictures::Testing::TemporaryKind;
// Registering the enum lets the data columns and QFETCH carry TemporaryKind values.
Q_DECLARE_METATYPE(TemporaryKind)

namespace {

using FileState::entries;
using FileState::pattern;
using FileState::readAll;
using FileState::writeAll;

// Sets the temporary kind for one data row and puts Unnamed back on destruction, so a row that
// stops early at a failed QVERIFY still leaves the default for the next row.
struct KindSetting {
    explicit KindSetting(TemporaryKind kind) { Pictures::Testing::setTemporaryKind(kind); }
    ~KindSetting() { Pictures::Testing::setTemporaryKind(TemporaryKind::Unnamed); }
};

} // namespace

class TestOutputFileRoot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failingFileSystem_data();
    void failingFileSystem();
    void deviceNodes_data();
    void deviceNodes();

private:
    QString path(const QString &name) const { return QDir(mountPoint).filePath(name); }
    // Held by pointer so that init can replace it with a fresh directory for every row.
    std::unique_ptr<QTemporaryDir> folder;
    QString mountPoint;
};

// Runs before each row, giving each row an empty mount point inside a new temporary directory.
void TestOutputFileRoot::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    mountPoint = folder->filePath(QStringLiteral("mounted"));
    QVERIFY(QDir().mkdir(mountPoint));
}

// Runs after each row, including one that failed, so the next init can delete the old directory
// once nothing is mounted on it.
void TestOutputFileRoot::cleanup()
{
    PrivateMounts::unmount(mountPoint);
}

void TestOutputFileRoot::failingFileSystem_data()
{
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<QString>("fileSystem"); // "small", "full" or "read-only"
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason");

    // Each failure is tried with both kinds of temporary file.
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kind == TemporaryKind::Unnamed ? "unnamed" : "named";
        // 64 kB: room for the old file, not for a 192 kB bitmap
        QTest::addRow("%s: too small, new file", name) << kind << "small" << false << "no space left on the device";
        QTest::addRow("%s: too small, old file", name) << kind << "small" << true << "no space left on the device";
        // Filled to the last byte: not even a small PNG fits
        QTest::addRow("%s: full, old file", name) << kind << "full" << true << "no space left on the device";
        QTest::addRow("%s: read-only, new file", name) << kind << "read-only" << false << "the file system is read-only";
        QTest::addRow("%s: read-only, old file", name) << kind << "read-only" << true << "the file system is read-only";
    }
}

void TestOutputFileRoot::failingFileSystem()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(QString, fileSystem);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    const KindSetting setting(kind);

    // The helpers return an empty string on success and a message otherwise.
    const QString mounted = PrivateMounts::mountTmpfs(mountPoint, 64 * 1024);
    QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
    const QString target = path(QStringLiteral("sphere.bmp"));
    const QByteArray old = pattern(20000, 1);
    if (existing)
        QVERIFY(writeAll(target, old));
    // The file system is filled only after the old file is written, so that file is already on the
    // full disk.
    if (fileSystem == "full") {
        const QString filled = PrivateMounts::fillUp(mountPoint);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
    }
    // The remount comes after the old file is written, which a read-only file system would refuse.
    if (fileSystem == "read-only") {
        const QString readOnly = PrivateMounts::remountReadOnly(mountPoint);
        QVERIFY2(readOnly.isEmpty(), qPrintable(readOnly));
    }
    // Taken after the setup, so that comparing later shows the failed write left no temporary file
    // behind.
    const QStringList before = entries(mountPoint);

    // 196662 bytes is 54 + 256 × 256 × 3, more than the 64 kB tmpfs holds. On the full disk any
    // size fails, so 900 bytes is enough.
    const QByteArray bytes = pattern(fileSystem == "full" ? 900 : 196662, 2);
    QString error;
    QVERIFY(!Pictures::writeFileAtomically(target, bytes, &error));
    QCOMPARE(error, reason);
    QCOMPARE(entries(mountPoint), before);
    // A failed write must leave the old content byte for byte.
    if (existing)
        QCOMPARE(readAll(target), old);
}

void TestOutputFileRoot::deviceNodes_data()
{
    QTest::addColumn<QString>("kind");   // "null", "full" or "block"
    QTest::addColumn<QString>("reason"); // empty: the write succeeds
    QTest::newRow("a twin of /dev/null stays a device") << "null" << "";
    QTest::newRow("a twin of /dev/full reports the full device") << "full" << "no space left on the device";
    QTest::newRow("a block device is refused")
        << "block" << "it is a block device (a disk or a partition), which this program never writes to";
}

// Writes onto device nodes made inside a fresh tmpfs and checks that the node is neither replaced
// nor joined by anything.
void TestOutputFileRoot::deviceNodes()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString mounted = PrivateMounts::mountTmpfs(mountPoint, 64 * 1024);
    QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
    const QString node = path(QStringLiteral("device"));
    // A loop device's number; nothing is ever written to it
    const QString made = kind == "block" ? PrivateMounts::makeBlockDevice(node, 7, 200)
                                         : PrivateMounts::makeCharacterDevice(node, 1, kind == "null" ? 3 : 7);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(node).constData(), &before) == 0);

    QString error;
    const bool written = Pictures::writeFileAtomically(node, pattern(196662, 3), &error);
    // The write counts as successful exactly when no reason is expected.
    QCOMPARE(written, reason.isEmpty());
    QCOMPARE(error, reason);

    // Still the same node, and nothing beside it
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(node).constData(), &after) == 0);
    // The same mode, device number and inode show the node was written through, not renamed over
    // by a regular file.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_ino, before.st_ino);
    // Only the node remains, so no temporary file was left beside it.
    QCOMPARE(entries(mountPoint), QStringList{"device"});
}

PRIVATE_MOUNTS_TEST_MAIN(TestOutputFileRoot, QCoreApplication)
#include "tst_outputfileroot.moc"
