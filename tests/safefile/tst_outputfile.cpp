// Writing a file that can be trusted: a regular file is replaced whole or
// not at all, through either kind of temporary file, keeping its
// permissions, ACL and user attributes; devices, pipes and open descriptors
// are written in place; folders, sockets, loops and closed descriptors are
// refused with a reason in plain words; a full disk (a file size limit
// here) and a signal in the middle of a write leave the old file and
// nothing beside it, and no hidden name shows while the data is written.
// The cases that need a tiny or read-only file system, or another user,
// are in tst_outputfileroot.
#include "safefile/safefile.h"
#include "safefile/testing.h"
#include "support/accesscontrol.h"
#include "support/drainedpipe.h"
#include "support/filesizelimit.h"
#include "support/filestate.h"
#include "support/privatemounts.h"
#include "support/selfchild.h"
#include "temporarykinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <thread>

#include <poll.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

using SafeFile::Testing::Attributes;
using SafeFile::Testing::WriteStage;
Q_DECLARE_METATYPE(Attributes)
Q_DECLARE_METATYPE(WriteStage)

namespace {

using FileState::entries;
using FileState::pattern;
using FileState::readAll;
using FileState::writeAll;

mode_t modeOf(const QString &path, bool follow = true)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return 0;
    return status.st_mode;
}

const QString LimitReason = QStringLiteral("the file would be larger than this system allows");

// The child of fileSizeLimit: writes 192 kB to a path under a file size
// limit of 64 kB, with SIGXFSZ at its default action, which ends the
// program. Arguments: kind, path. Exits 0 when the write succeeded, 1 when
// it failed for the limit, 2 when it failed for anything else.
int childLimited(char **argv)
{
    SafeFile::Testing::setTemporaryKind(kindNamed(argv[2]));
    FileSizeLimit::set(65536);
    QString error;
    if (SafeFile::writeFileAtomically(QString::fromLocal8Bit(argv[3]), pattern(196662, 9), &error))
        return 0;
    return error == LimitReason ? 1 : 2;
}

// What the folder of a write held at each stage of it, for
// hiddenNameOnlyWhileNaming.
QString watchedFolder;
QList<QStringList> entriesAtStages;

void recordEntries(WriteStage)
{
    entriesAtStages.append(entries(watchedFolder));
}

// The child of signalDuringWrite: writes a megabyte to a path and raises a
// signal at one stage of the write. Arguments: kind, stage, signal,
// disposition ("default", "ignore" or "handler"), path. Exits 0 when the
// write succeeded, 1 when it failed, 3 when a handler of its own saw the
// signal only once the rename was done.
int signalNumber = 0;
int stageToSignal = -1;
volatile sig_atomic_t lastStage = -1;
volatile sig_atomic_t stageSeenByHandler = -2;

void raiseAtStage(WriteStage stage)
{
    lastStage = int(stage);
    if (int(stage) == stageToSignal)
        ::raise(signalNumber);
}

void ownHandler(int)
{
    stageSeenByHandler = lastStage;
}

int childWrite(char **argv)
{
    SafeFile::Testing::setTemporaryKind(kindNamed(argv[2]));
    SelfChild::noCoreFile();
    stageToSignal = std::atoi(argv[3]);
    signalNumber = std::atoi(argv[4]);
    const QByteArray disposition(argv[5]);
    if (disposition == "ignore")
        std::signal(signalNumber, SIG_IGN);
    else if (disposition == "handler")
        std::signal(signalNumber, ownHandler);
    SafeFile::Testing::setStageHook(raiseAtStage);
    QString error;
    const bool written = SafeFile::writeFileAtomically(QString::fromLocal8Bit(argv[6]), pattern(1 << 20, 5), &error);
    if (!written)
        return 1;
    if (disposition == "handler")
        return stageSeenByHandler == int(WriteStage::Committing) ? 3 : 4;
    return 0;
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replacesOrCreatesARegularFile_data();
    void replacesOrCreatesARegularFile();
    void keepsTheAccessRights_data();
    void keepsTheAccessRights();
    void keepsUserAttributes_data();
    void keepsUserAttributes();
    void writesInPlace_data();
    void writesInPlace();
    void pipeWithAReader();
    void refusesAndKeepsTheOldFile_data();
    void refusesAndKeepsTheOldFile();
    void descriptorsThatCannotBeWritten_data();
    void descriptorsThatCannotBeWritten();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void signalDuringWrite_data();
    void signalDuringWrite();
    void hiddenNameOnlyWhileNaming_data();
    void hiddenNameOnlyWhileNaming();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    std::unique_ptr<QTemporaryDir> folder;
};

void TestOutputFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestOutputFile::replacesOrCreatesARegularFile_data()
{
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<QString>("old");      // what is at "target" before: "none", "file", "link", "dangling link", "hard link"
    QTest::addColumn<int>("permissions");  // of the old file

    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kindName(kind);
        QTest::addRow("%s: new file", name) << kind << "none" << 0;
        QTest::addRow("%s: longer old file", name) << kind << "file" << 0644;
        QTest::addRow("%s: private old file keeps its permissions", name) << kind << "file" << 0600;
        QTest::addRow("%s: setuid and setgid bits are dropped", name) << kind << "file" << 06755;
        QTest::addRow("%s: link stays a link", name) << kind << "link" << 0640;
        QTest::addRow("%s: dangling link makes its target", name) << kind << "dangling link" << 0;
        QTest::addRow("%s: a hard link keeps the old contents", name) << kind << "hard link" << 0644;
    }
}

void TestOutputFile::replacesOrCreatesARegularFile()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(QString, old);
    QFETCH(int, permissions);
    const KindSetting setting(kind);

    // The file written to is "real" when a link points to it; a hard link
    // "other" shares the old file with "target"
    const QString target = path(QStringLiteral("target.bmp"));
    const bool symbolic = old == "link" || old == "dangling link";
    const QString real = symbolic ? path(QStringLiteral("real.bmp")) : target;
    const QByteArray oldBytes = pattern(300000, 1);
    if (old == "file" || old == "link" || old == "hard link") {
        QVERIFY(writeAll(real, oldBytes));
        QVERIFY(::chmod(QFile::encodeName(real).constData(), mode_t(permissions)) == 0);
    }
    if (symbolic)
        QVERIFY(QFile::link(QStringLiteral("real.bmp"), target));
    const QString other = path(QStringLiteral("other.bmp"));
    if (old == "hard link")
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()) == 0);
    const QStringList expected = symbolic ? QStringList{"real.bmp", "target.bmp"}
        : old == "hard link"              ? QStringList{"other.bmp", "target.bmp"}
                                          : QStringList{"target.bmp"};

    const QByteArray bytes = pattern(196662, 2);
    QString error;
    QVERIFY2(SafeFile::writeFileAtomically(target, bytes, &error), qPrintable(error));

    QCOMPARE(readAll(real), bytes);
    QCOMPARE(entries(folder->path()), expected);
    if (symbolic)
        QVERIFY(S_ISLNK(modeOf(target, false)));
    if (old == "hard link")
        QCOMPARE(readAll(other), oldBytes);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t expectedMode = permissions != 0 ? mode_t(permissions & 0777) : mode_t(0666 & ~mask);
    QCOMPARE(modeOf(real) & 07777, expectedMode);
}

void TestOutputFile::keepsTheAccessRights_data()
{
    // What the old file has: its mode, and what setfacl adds to it (-m) or
    // to the folder's default ACL (-d -m). What the new file must show,
    // with each file system's attributes kept or refused
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("setfacl");
    QTest::addColumn<QString>("expected"); // getfacl -c -n of the new file

    const QString sameAsBefore; // null: the old file's own
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kindName(kind);
        QTest::addRow("%s: a named user's ACL on a private file", name)
            << kind << Attributes::Kept << 0600 << QStringList{"-m", "u:65534:rw"} << sameAsBefore;
        QTest::addRow("%s: a mask narrower than the owning group", name)
            << kind << Attributes::Kept << 0640 << QStringList{"-m", "g::rw,u:65534:rwx,m::r"} << sameAsBefore;
        QTest::addRow("%s: no ACL, in a folder whose default ACL names a user", name)
            << kind << Attributes::Kept << 0640 << QStringList{"-d", "-m", "u:65534:rw"}
            << "user::rw-\ngroup::r--\nother::---";
        // Where the ACL cannot be kept, the group bits are the owning
        // group's own rights, never the mask's
        QTest::addRow("%s: ACL not kept, private file", name)
            << kind << Attributes::Refused << 0600 << QStringList{"-m", "u:65534:rw"}
            << "user::rw-\ngroup::---\nother::---";
        QTest::addRow("%s: ACL not kept, a mask wider than the owning group", name)
            << kind << Attributes::Refused << 0640 << QStringList{"-m", "u:65534:rw"}
            << "user::rw-\ngroup::r--\nother::---";
        QTest::addRow("%s: ACL not kept, a mask narrower than the owning group", name)
            << kind << Attributes::Refused << 0660 << QStringList{"-m", "u:65534:rwx,m::r"}
            << "user::rw-\ngroup::r--\nother::---";
    }
}

void TestOutputFile::keepsTheAccessRights()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(Attributes, attributes);
    QFETCH(int, mode);
    QFETCH(QStringList, setfacl);
    QFETCH(QString, expected);
    const QString unavailable = AccessControl::unavailableIn(folder->path());
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    const KindSetting setting(kind);
    SafeFile::Testing::setAttributes(attributes);
    const struct AttributesKept {
        ~AttributesKept() { SafeFile::Testing::setAttributes(Attributes::Kept); }
    } restore;

    const QString target = path(QStringLiteral("sphere.bmp"));
    QVERIFY(writeAll(target, pattern(20000, 11)));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0);
    const bool folderDefault = setfacl.contains(QStringLiteral("-d"));
    const QString set = AccessControl::set(folderDefault ? folder->path() : target, setfacl);
    QVERIFY2(set.isEmpty(), qPrintable(set));
    const QString before = AccessControl::of(target);

    const QByteArray bytes = pattern(196662, 12);
    QString error;
    QVERIFY2(SafeFile::writeFileAtomically(target, bytes, &error), qPrintable(error));
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(AccessControl::of(target), expected.isNull() ? before : expected);
    QCOMPARE(entries(folder->path()), QStringList{"sphere.bmp"});
}

void TestOutputFile::keepsUserAttributes_data()
{
    addKindRows();
}

void TestOutputFile::keepsUserAttributes()
{
    // A user.* attribute goes with the file, as a copy keeps it; a file
    // capability (which only root can set) never does
    QFETCH(TemporaryKind, kind);
    const KindSetting setting(kind);
    const QString target = path(QStringLiteral("sphere.bmp"));
    const QByteArray name = QFile::encodeName(target);
    QVERIFY(writeAll(target, pattern(20000, 13)));
    const QByteArray comment("made on Tuesday");
    if (::setxattr(name.constData(), "user.comment", comment.constData(), std::size_t(comment.size()), 0) != 0)
        QSKIP("the file system of the test's folder keeps no user attributes");
    // VFS_CAP_REVISION_2 with CAP_NET_BIND_SERVICE permitted and effective
    const unsigned char capability[20] = {0x01, 0x00, 0x00, 0x02, 0x00, 0x04};
    const bool root = ::geteuid() == 0;
    if (root)
        QVERIFY(::setxattr(name.constData(), "security.capability", capability, sizeof capability, 0) == 0);

    QString error;
    QVERIFY2(SafeFile::writeFileAtomically(target, pattern(196662, 14), &error), qPrintable(error));
    char value[64] = {};
    const ssize_t size = ::getxattr(name.constData(), "user.comment", value, sizeof value);
    QCOMPARE(QByteArray(value, int(qMax<ssize_t>(size, 0))), comment);
    if (root)
        QVERIFY(::getxattr(name.constData(), "security.capability", value, sizeof value) < 0);
}

void TestOutputFile::writesInPlace_data()
{
    // A descriptor of the program's own, named /dev/fd/N as /dev/stdout
    // names descriptor 1: written through itself, at its offset, as the
    // shell's redirection opened it
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("offset"); // where the bytes go in the old file of 300000; -1: after it
    QTest::newRow("/dev/fd of a pipe") << "pipe" << 0;
    QTest::newRow("/dev/fd of a file opened as > opens it") << "truncated file" << 0;
    QTest::newRow("/dev/fd of a file opened as >> opens it: after the old contents") << "appended file" << -1;
    QTest::newRow("/dev/fd of a file at an offset of its own") << "file at an offset" << 1000;
}

void TestOutputFile::writesInPlace()
{
    QFETCH(QString, kind);
    QFETCH(int, offset);
    const QByteArray bytes = pattern(50000, 3);
    QString error;
    if (kind == "pipe") {
        DrainedPipe pipe;
        QVERIFY(pipe.valid());
        const bool written = SafeFile::writeFileAtomically(QStringLiteral("/dev/fd/%1").arg(pipe.writeEnd()), bytes, &error);
        const QByteArray received = pipe.finish();
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(received, bytes);
        return;
    }
    // The same file gets the bytes, not a new one
    const QString file = path(QStringLiteral("redirected.bmp"));
    const QByteArray old = pattern(300000, 4);
    QVERIFY(writeAll(file, old));
    const int flags = kind == "truncated file" ? O_TRUNC : kind == "appended file" ? O_APPEND : 0;
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC | flags);
    QVERIFY(fd >= 0);
    QVERIFY(::lseek(fd, offset > 0 ? offset : 0, SEEK_SET) >= 0);
    struct stat before {};
    ::fstat(fd, &before);
    const bool written = SafeFile::writeFileAtomically(QStringLiteral("/dev/fd/%1").arg(fd), bytes, &error);
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat after {};
    ::stat(QFile::encodeName(file).constData(), &after);
    ::close(fd);
    QVERIFY2(written, qPrintable(error));
    QByteArray expected = kind == "truncated file" ? QByteArray() : old;
    const qsizetype at = offset < 0 ? expected.size() : offset;
    expected.replace(at, qMin(bytes.size(), expected.size() - at), bytes);
    QVERIFY(readAll(file) == expected);
    QCOMPARE(qsizetype(end), at + bytes.size());
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(entries(folder->path()), QStringList{"redirected.bmp"});
}

void TestOutputFile::pipeWithAReader()
{
    // A named pipe gets the bytes through itself and stays a pipe. The read
    // end is open before the write starts, and read without blocking, so a
    // write that replaced the pipe would show as nothing received
    const QString fifo = path(QStringLiteral("pipe.bmp"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const int readEnd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(readEnd >= 0);
    const QByteArray bytes = pattern(196662, 6);
    std::atomic<bool> done{false};
    bool written = false;
    QString error;
    std::thread writer([&] {
        written = SafeFile::writeFileAtomically(fifo, bytes, &error, SafeFile::PipeReader::Wait);
        done.store(true);
    });
    QByteArray received;
    char buffer[65536];
    for (;;) {
        pollfd ready{readEnd, POLLIN, 0};
        ::poll(&ready, 1, 50);
        const bool finished = done.load();
        ssize_t got = 0;
        while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0)
            received.append(buffer, got);
        if (finished)
            break;
    }
    writer.join();
    ::close(readEnd);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(received, bytes);
    QVERIFY(S_ISFIFO(modeOf(fifo)));
    QCOMPARE(entries(folder->path()), QStringList{"pipe.bmp"});
}

void TestOutputFile::refusesAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");   // inside the folder
    QTest::addColumn<QString>("reason"); // what the reason must say

    QTest::newRow("a folder") << "folder.bmp" << "it is a folder";
    QTest::newRow("a socket") << "socket.bmp" << "it is a socket, not a file";
    QTest::newRow("a pipe nobody reads, in the window") << "pipe.bmp" << "no program is reading from the pipe";
    QTest::newRow("a loop of links") << "loop.bmp" << "too many levels of symbolic links";
    QTest::newRow("a missing folder") << "missing/sphere.bmp" << "the folder does not exist";
    QTest::newRow("a file where a folder should be") << "plain.txt/sphere.bmp" << "a part of the path is not a folder";
    QTest::newRow("a read-only folder, new file") << "locked/new.bmp"
                                                  << (PrivateMounts::available ? "the file system is read-only"
                                                                               : "no permission to create a file");
    QTest::newRow("a read-only folder, old file") << "locked/old.bmp"
                                                  << (PrivateMounts::available ? "the file system is read-only"
                                                                               : "no permission to create a file");
}

void TestOutputFile::refusesAndKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.bmp")));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("locked")));
    QVERIFY(writeAll(path(QStringLiteral("locked/old.bmp")), "the old picture"));
    QVERIFY(writeAll(path(QStringLiteral("plain.txt")), "plain"));
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.bmp"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("loop2.bmp"), path(QStringLiteral("loop.bmp"))));
    QVERIFY(QFile::link(QStringLiteral("loop.bmp"), path(QStringLiteral("loop2.bmp"))));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(path(QStringLiteral("socket.bmp")));
    QVERIFY(socketName.size() < qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    const PrivateMounts::ReadOnlyFolder locked(path(QStringLiteral("locked")));
    QVERIFY2(locked.error.isEmpty(), qPrintable(locked.error));

    const QStringList before = entries(folder->path());
    const QStringList lockedBefore = entries(path(QStringLiteral("locked")));
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const KindSetting setting(kind);
        QString error;
        QVERIFY(!SafeFile::writeFileAtomically(path(name), pattern(196662, 7), &error, SafeFile::PipeReader::Refuse));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(entries(folder->path()), before);
        QCOMPARE(entries(path(QStringLiteral("locked"))), lockedBefore);
        QCOMPARE(readAll(path(QStringLiteral("locked/old.bmp"))), QByteArray("the old picture"));
    }
    QVERIFY(QFileInfo(path(QStringLiteral("folder.bmp"))).isDir());
    QVERIFY(S_ISFIFO(modeOf(path(QStringLiteral("pipe.bmp")))));
    QVERIFY(S_ISSOCK(modeOf(path(QStringLiteral("socket.bmp")))));
    ::close(socketFd);
}

void TestOutputFile::descriptorsThatCannotBeWritten_data()
{
    // What the descriptor is; the reason, with %1 for its number
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not open") << "closed" << "file descriptor %1 is not open";
    QTest::newRow("open only for reading") << "read-only" << "file descriptor %1 is open only for reading";
    QTest::newRow("a pipe whose reader has gone") << "pipe without a reader" << "the program reading file descriptor %1 stopped reading";
}

void TestOutputFile::descriptorsThatCannotBeWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("input.bmp"));
    QVERIFY(writeAll(file, "the program's input"));
    int fd = -1;
    int readEnd = -1;
    if (kind == "closed") {
        fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        ::close(fd);
    } else if (kind == "read-only") {
        fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    } else {
        int ends[2];
        QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
        readEnd = ends[0];
        fd = ends[1];
        ::close(readEnd);
    }
    QVERIFY(fd >= 0);

    // The signal a reader that has gone raises keeps its default action,
    // which would end this program
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    QString error;
    const bool written = SafeFile::writeFileAtomically(QStringLiteral("/dev/fd/%1").arg(fd), pattern(5000, 15), &error);
    std::signal(SIGPIPE, previous);
    if (kind != "closed")
        ::close(fd);
    QVERIFY(!written);
    QCOMPARE(error, reason.arg(fd));
    QCOMPARE(readAll(file), QByteArray("the program's input"));
    QCOMPARE(entries(folder->path()), QStringList{"input.bmp"});
}

void TestOutputFile::fileSizeLimit_data()
{
    // A file size limit fails a write as a full disk does, without root
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<bool>("existing");
    QTest::newRow("unnamed, new file") << TemporaryKind::Unnamed << false;
    QTest::newRow("unnamed, old file") << TemporaryKind::Unnamed << true;
    QTest::newRow("named, new file") << TemporaryKind::Named << false;
    QTest::newRow("named, old file") << TemporaryKind::Named << true;
}

void TestOutputFile::fileSizeLimit()
{
    // In a child with the limit and SIGXFSZ's default action, which ends a
    // program whose write goes past the limit: the write must fail with
    // its reason instead, and leave nothing behind
    QFETCH(TemporaryKind, kind);
    QFETCH(bool, existing);
    const QString target = path(QStringLiteral("sphere.bmp"));
    const QByteArray old = pattern(20000, 8);
    if (existing)
        QVERIFY(writeAll(target, old));
    const QStringList before = entries(folder->path());

    const SelfChild::End end = SelfChild::run(
        "--child-limited", {QLatin1String(kindName(kind)), target});
    QCOMPARE(end.signalled, false);
    QCOMPARE(end.code, 1);
    QCOMPARE(entries(folder->path()), before);
    if (existing)
        QCOMPARE(readAll(target), old);
}

void TestOutputFile::signalDuringWrite_data()
{
    QTest::addColumn<TemporaryKind>("kind");
    QTest::addColumn<WriteStage>("stage");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("disposition");

    const std::pair<WriteStage, const char *> stages[] = {
        {WriteStage::Writing, "half written"}, {WriteStage::Flushed, "flushed"}, {WriteStage::Committing, "committing"}};
    const std::pair<int, const char *> endings[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kindName(kind);
        for (const auto &[stage, stageName] : stages) {
            for (const auto &[signal, signalName] : endings)
                QTest::addRow("%s, %s, %s", name, stageName, signalName) << kind << stage << signal << "default";
        }
        QTest::addRow("%s, SIGHUP ignored", name) << kind << WriteStage::Writing << SIGHUP << "ignore";
        QTest::addRow("%s, SIGTERM with the program's own handler", name)
            << kind << WriteStage::Writing << SIGTERM << "handler";
    }
}

void TestOutputFile::signalDuringWrite()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(WriteStage, stage);
    QFETCH(int, signal);
    QFETCH(QString, disposition);

    const QString target = path(QStringLiteral("sphere.bmp"));
    const QByteArray old = pattern(30000, 10);
    QVERIFY(writeAll(target, old));
    const SelfChild::End end = SelfChild::run(
        "--child-write", {QLatin1String(kindName(kind)), QString::number(int(stage)), QString::number(signal), disposition, target});

    // Either the old file or the whole new one, and nothing beside it
    QCOMPARE(entries(folder->path()), QStringList{"sphere.bmp"});
    if (disposition == "ignore") {
        QCOMPARE(end.signalled, false);
        QCOMPARE(end.code, 0);
        QCOMPARE(readAll(target), pattern(1 << 20, 5));
    } else if (disposition == "handler") {
        // The program's own handler runs once the file is complete
        QCOMPARE(end.signalled, false);
        QCOMPARE(end.code, 3);
        QCOMPARE(readAll(target), pattern(1 << 20, 5));
    } else {
        QCOMPARE(end.signalled, true);
        QCOMPARE(end.code, signal);
        QCOMPARE(readAll(target), stage == WriteStage::Committing ? pattern(1 << 20, 5) : old);
    }
}

void TestOutputFile::hiddenNameOnlyWhileNaming_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("old file") << true;
}

void TestOutputFile::hiddenNameOnlyWhileNaming()
{
    // Where the file system has unnamed files, nothing new shows in the
    // folder while the data is written and flushed, nor when the naming
    // starts: a hidden name can only be the brief one between the link and
    // the rename that replaces an old file
    QFETCH(bool, existing);
    const QString target = path(QStringLiteral("sphere.bmp"));
    if (existing)
        QVERIFY(writeAll(target, pattern(30000, 16)));
    const QStringList before = entries(folder->path());
    watchedFolder = folder->path();
    entriesAtStages.clear();
    SafeFile::Testing::setStageHook(recordEntries);
    QString error;
    const bool written = SafeFile::writeFileAtomically(target, pattern(1 << 20, 17), &error);
    SafeFile::Testing::setStageHook(nullptr);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(entriesAtStages, (QList<QStringList>{before, before, before}));
    QCOMPARE(entries(folder->path()), QStringList{"sphere.bmp"});
}

int main(int argc, char **argv)
{
    if (argc > 6 && std::strcmp(argv[1], "--child-write") == 0)
        return childWrite(argv);
    if (argc > 3 && std::strcmp(argv[1], "--child-limited") == 0)
        return childLimited(argv);
    TestOutputFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outputfile.moc"
