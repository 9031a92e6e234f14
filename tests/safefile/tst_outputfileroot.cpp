// Writing onto file systems that fail, made for the test as root in a
// private mount namespace: a disk too small or full, a read-only file
// system, private twins of /dev/null and /dev/full, and a block device. The
// layers above only check that such a failure reaches the user; the cases
// themselves are here. Also, as another user than root, replacing a file
// of a group that user is not in. Without root the program reports itself
// skipped.
#include "safefile/safefile.h"
#include "safefile/testing.h"
#include "support/accesscontrol.h"
#include "support/filestate.h"
#include "support/tmpfsfolder.h"
#include "temporarykinds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using Condition = TmpfsFolder::Condition;

namespace {

using FileState::NodeStatus;
using FileState::pattern;
using FileState::readAll;
using FileState::statusOf;

// The user nobody, in its own group, and a group that is not its own.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr gid_t OtherGroup = 4242;

// This process acts as nobody until destroyed (root stays its saved user,
// to come back to), a member of OtherGroup too when `inOtherGroup`.
class ActingAsNobody
{
public:
    explicit ActingAsNobody(bool inOtherGroup) : groups(std::size_t(qMax(::getgroups(0, nullptr), 0)))
    {
        ::getgroups(int(groups.size()), groups.data());
        const gid_t other = OtherGroup;
        acting = ::setgroups(inOtherGroup ? 1 : 0, &other) == 0 && ::setegid(NoGroup) == 0 && ::seteuid(Nobody) == 0;
    }
    ~ActingAsNobody()
    {
        [[maybe_unused]] const int user = ::seteuid(0);
        [[maybe_unused]] const int group = ::setegid(0);
        ::setgroups(groups.size(), groups.data());
    }
    ActingAsNobody(const ActingAsNobody &) = delete;
    ActingAsNobody &operator=(const ActingAsNobody &) = delete;

    bool acting = false;

private:
    std::vector<gid_t> groups;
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
    void anotherGroupGainsNothing_data();
    void anotherGroupGainsNothing();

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
        const char *name = kindName(kind);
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

void TestOutputFileRoot::anotherGroupGainsNothing_data()
{
    // The old file's ACL as setfacl makes it (none when empty), and what the
    // new one must show
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<bool>("inOtherGroup"); // whether nobody is in the old file's group
    QTest::addColumn<QStringList>("setfacl");
    QTest::addColumn<QString>("expected"); // getfacl -c -n of the new file
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kindName(kind);
        QTest::addRow("%s: group bits", name) << kind << false << QStringList() << "user::rw-\ngroup::---\nother::---";
        QTest::addRow("%s: an ACL's owning group entry", name)
            << kind << false << QStringList{"-m", "u:0:r"} << "user::rw-\nuser:0:r--\ngroup::---\nmask::rw-\nother::---";
        QTest::addRow("%s: a member of the old group keeps the file in it", name)
            << kind << true << QStringList() << "user::rw-\ngroup::rw-\nother::---";
    }
}

void TestOutputFileRoot::anotherGroupGainsNothing()
{
    // nobody replaces its own file of a group it is not in, so the new file
    // is in nobody's group: that group must not get the old group's rights.
    // A member of the old group keeps the file in it, with its rights
    QFETCH(TemporaryKind, kind);
    QFETCH(bool, inOtherGroup);
    QFETCH(QStringList, setfacl);
    QFETCH(QString, expected);
    if (!setfacl.isEmpty()) {
        const QString unavailable = AccessControl::unavailableIn(disk->path());
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
    }
    const KindSetting setting(kind);
    const QByteArray mountParent = QFile::encodeName(QFileInfo(disk->path()).path());
    QVERIFY(::chmod(mountParent.constData(), 0711) == 0);
    const QString shared = disk->path(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chown(QFile::encodeName(shared).constData(), Nobody, NoGroup) == 0);
    const QString target = disk->path(QStringLiteral("shared/sphere.bmp"));
    const QByteArray name = QFile::encodeName(target);
    QVERIFY(FileState::writeAll(target, pattern(2000, 4)));
    QVERIFY(::chown(name.constData(), Nobody, OtherGroup) == 0);
    QVERIFY(::chmod(name.constData(), 0660) == 0);
    if (!setfacl.isEmpty()) {
        const QString set = AccessControl::set(target, setfacl);
        QVERIFY2(set.isEmpty(), qPrintable(set));
    }

    const QByteArray bytes = pattern(20000, 5);
    QString error;
    bool written = false;
    {
        const ActingAsNobody nobody(inOtherGroup);
        QVERIFY(nobody.acting);
        written = SafeFile::writeFileAtomically(target, bytes, &error);
    }
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(readAll(target), bytes);
    struct stat status {};
    QVERIFY(::stat(name.constData(), &status) == 0);
    QCOMPARE(status.st_uid, Nobody);
    QCOMPARE(status.st_gid, inOtherGroup ? OtherGroup : NoGroup);
    QCOMPARE(AccessControl::of(target), expected);
    QCOMPARE(FileState::entries(shared), QStringList{"sphere.bmp"});
}

PRIVATE_MOUNTS_TEST_MAIN(TestOutputFileRoot, QCoreApplication)
#include "tst_outputfileroot.moc"
