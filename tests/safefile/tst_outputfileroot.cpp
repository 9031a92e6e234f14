// Writing onto file systems that fail, made for the test as root in a
// private mount namespace: a disk too small or full, a read-only file
// system, private twins of /dev/null and /dev/full, and a block device. The
// layers above only check that such a failure reaches the user; the cases
// themselves are here. Without root the program reports itself skipped.
#include "safefile/safefile.h"
#include "safefile/testing.h"
#include "support/filestate.h"
#include "support/tmpfsfolder.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

using SafeFile::Testing::TemporaryKind;
using Condition = TmpfsFolder::Condition;
Q_DECLARE_METATYPE(TemporaryKind)

namespace {

using FileState::NodeStatus;
using FileState::pattern;
using FileState::readAll;
using FileState::statusOf;

struct KindSetting {
    explicit KindSetting(TemporaryKind kind) { SafeFile::Testing::setTemporaryKind(kind); }
    ~KindSetting() { SafeFile::Testing::setTemporaryKind(TemporaryKind::Unnamed); }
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
    std::unique_ptr<TmpfsFolder> disk;
};

void TestOutputFileRoot::init()
{
    disk = std::make_unique<TmpfsFolder>();
    QVERIFY2(disk->error.isEmpty(), qPrintable(disk->error));
}

void TestOutputFileRoot::cleanup()
{
    disk.reset();
}

void TestOutputFileRoot::failingFileSystem_data()
{
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason");

    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kind == TemporaryKind::Unnamed ? "unnamed" : "named";
        // 64 kB: room for the old file, not for a 192 kB bitmap
        QTest::addRow("%s: too small, new file", name) << kind << Condition::TooSmall << false << "no space left on the device";
        QTest::addRow("%s: too small, old file", name) << kind << Condition::TooSmall << true << "no space left on the device";
        // Filled to the last byte: not even a small PNG fits
        QTest::addRow("%s: full, old file", name) << kind << Condition::Full << true << "no space left on the device";
        QTest::addRow("%s: read-only, new file", name) << kind << Condition::ReadOnly << false << "the file system is read-only";
        QTest::addRow("%s: read-only, old file", name) << kind << Condition::ReadOnly << true << "the file system is read-only";
    }
}

void TestOutputFileRoot::failingFileSystem()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(Condition, condition);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    const KindSetting setting(kind);

    const QString target = disk->path(QStringLiteral("sphere.bmp"));
    const QByteArray old = pattern(20000, 1);
    const QString arranged = disk->arrange(condition, QStringLiteral("sphere.bmp"), existing ? old : QByteArray());
    QVERIFY2(arranged.isEmpty(), qPrintable(arranged));
    const QStringList before = disk->entries();

    const QByteArray bytes = pattern(condition == Condition::Full ? 900 : 196662, 2);
    QString error;
    QVERIFY(!SafeFile::writeFileAtomically(target, bytes, &error));
    QCOMPARE(error, reason);
    QCOMPARE(disk->entries(), before);
    if (existing)
        QCOMPARE(readAll(target), old);
}

void TestOutputFileRoot::deviceNodes_data()
{
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<QString>("reason"); // empty: the write succeeds
    QTest::newRow("a twin of /dev/null stays a device") << Condition::NullDevice << "";
    QTest::newRow("a twin of /dev/full reports the full device") << Condition::FullDevice << "no space left on the device";
    QTest::newRow("a block device is refused")
        << Condition::BlockDevice << "it is a block device (a disk or a partition), which this program never writes to";
}

void TestOutputFileRoot::deviceNodes()
{
    QFETCH(Condition, condition);
    QFETCH(QString, reason);
    const QString made = disk->arrange(condition, QStringLiteral("device"));
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QString node = disk->path(QStringLiteral("device"));
    const NodeStatus before = statusOf(node);
    QVERIFY(before.exists);

    QString error;
    const bool written = SafeFile::writeFileAtomically(node, pattern(196662, 3), &error);
    QCOMPARE(written, reason.isEmpty());
    QCOMPARE(error, reason);

    // Still the same node, and nothing beside it
    QVERIFY(statusOf(node) == before);
    QCOMPARE(disk->entries(), QStringList{"device"});
}

PRIVATE_MOUNTS_TEST_MAIN(TestOutputFileRoot, QCoreApplication)
#include "tst_outputfileroot.moc"
