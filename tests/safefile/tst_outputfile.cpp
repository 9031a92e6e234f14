// Writing a file that can be trusted: a regular file is replaced whole or
// not at all, through either kind of temporary file; devices, pipes and open
// descriptors are written in place; folders, sockets and loops are refused
// with a reason in plain words; a full disk (a file size limit here) and a
// signal in the middle of a write leave the old file and nothing beside it.
// The cases that need a tiny or read-only file system are in
// tst_outputfileroot.
#include "safefile/safefile.h"
#include "safefile/testing.h"
#include "support/drainedpipe.h"
#include "support/filestate.h"
#include "support/privatemounts.h"
#include "support/selfchild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
#include <unistd.h>

using SafeFile::Testing::TemporaryKind;
using SafeFile::Testing::WriteStage;
Q_DECLARE_METATYPE(TemporaryKind)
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

// Restores the temporary kind after each test.
struct KindSetting {
    explicit KindSetting(TemporaryKind kind) { SafeFile::Testing::setTemporaryKind(kind); }
    ~KindSetting() { SafeFile::Testing::setTemporaryKind(TemporaryKind::Unnamed); }
};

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
    SafeFile::Testing::setTemporaryKind(std::strcmp(argv[2], "named") == 0 ? TemporaryKind::Named
                                                                             : TemporaryKind::Unnamed);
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
    void writesInPlace_data();
    void writesInPlace();
    void pipeWithAReader();
    void refusesAndKeepsTheOldFile_data();
    void refusesAndKeepsTheOldFile();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void signalDuringWrite_data();
    void signalDuringWrite();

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
    QTest::addColumn<QString>("old");      // what is at "target" before: "none", "file", "link", "dangling link"
    QTest::addColumn<int>("permissions");  // of the old file

    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *name = kind == TemporaryKind::Unnamed ? "unnamed" : "named";
        QTest::addRow("%s: new file", name) << kind << "none" << 0;
        QTest::addRow("%s: longer old file", name) << kind << "file" << 0644;
        QTest::addRow("%s: private old file keeps its permissions", name) << kind << "file" << 0600;
        QTest::addRow("%s: link stays a link", name) << kind << "link" << 0640;
        QTest::addRow("%s: dangling link makes its target", name) << kind << "dangling link" << 0;
    }
}

void TestOutputFile::replacesOrCreatesARegularFile()
{
    QFETCH(TemporaryKind, kind);
    QFETCH(QString, old);
    QFETCH(int, permissions);
    const KindSetting setting(kind);

    // The file written to is "real" when a link points to it
    const QString target = path(QStringLiteral("target.bmp"));
    const QString real = old.contains(QLatin1String("link")) ? path(QStringLiteral("real.bmp")) : target;
    if (old == "file" || old == "link") {
        QVERIFY(writeAll(real, pattern(300000, 1)));
        QVERIFY(::chmod(QFile::encodeName(real).constData(), mode_t(permissions)) == 0);
    }
    if (old.contains(QLatin1String("link")))
        QVERIFY(QFile::link(QStringLiteral("real.bmp"), target));
    const QStringList expected = old.contains(QLatin1String("link")) ? QStringList{"real.bmp", "target.bmp"}
                                                                      : QStringList{"target.bmp"};

    const QByteArray bytes = pattern(196662, 2);
    QString error;
    QVERIFY2(SafeFile::writeFileAtomically(target, bytes, &error), qPrintable(error));

    QCOMPARE(readAll(real), bytes);
    QCOMPARE(entries(folder->path()), expected);
    if (old.contains(QLatin1String("link")))
        QVERIFY(S_ISLNK(modeOf(target, false)));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t expectedMode = permissions != 0 ? mode_t(permissions) : mode_t(0666 & ~mask);
    QCOMPARE(modeOf(real) & 0777, expectedMode);
}

void TestOutputFile::writesInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("/dev/fd of a pipe") << "pipe descriptor";
    QTest::newRow("/dev/fd of an open file: the same file, not a new one") << "file descriptor";
}

void TestOutputFile::writesInPlace()
{
    QFETCH(QString, kind);
    const QByteArray bytes = pattern(50000, 3);
    QString error;
    if (kind == "pipe descriptor") {
        DrainedPipe pipe;
        QVERIFY(pipe.valid());
        const bool written = SafeFile::writeFileAtomically(QStringLiteral("/dev/fd/%1").arg(pipe.writeEnd()), bytes, &error);
        const QByteArray received = pipe.finish();
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(received, bytes);
        return;
    }
    // An open descriptor of a regular file, as /dev/stdout is when the shell
    // redirects it: the same file gets the bytes
    const QString file = path(QStringLiteral("redirected.bmp"));
    QVERIFY(writeAll(file, pattern(300000, 4)));
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct stat before {};
    ::fstat(fd, &before);
    const bool written = SafeFile::writeFileAtomically(QStringLiteral("/dev/fd/%1").arg(fd), bytes, &error);
    struct stat after {};
    ::stat(QFile::encodeName(file).constData(), &after);
    ::close(fd);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(readAll(file), bytes);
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
    QFETCH(TemporaryKind, kind);
    QFETCH(bool, existing);
    const KindSetting setting(kind);
    const QString target = path(QStringLiteral("sphere.bmp"));
    const QByteArray old = pattern(20000, 8);
    if (existing)
        QVERIFY(writeAll(target, old));
    const QStringList before = entries(folder->path());

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 65536;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    QString error;
    const bool written = SafeFile::writeFileAtomically(target, pattern(196662, 9), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("the file would be larger than this system allows"));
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
    const std::pair<int, const char *> endings[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        const char *kindName = kind == TemporaryKind::Unnamed ? "unnamed" : "named";
        for (const auto &[stage, stageName] : stages) {
            for (const auto &[signal, signalName] : endings)
                QTest::addRow("%s, %s, %s", kindName, stageName, signalName) << kind << stage << signal << "default";
        }
        QTest::addRow("%s, SIGHUP ignored", kindName) << kind << WriteStage::Writing << SIGHUP << "ignore";
        QTest::addRow("%s, SIGTERM with the program's own handler", kindName)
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
    const QString kindName = kind == TemporaryKind::Named ? QStringLiteral("named") : QStringLiteral("unnamed");
    const SelfChild::End end = SelfChild::run(
        "--child-write", {kindName, QString::number(int(stage)), QString::number(signal), disposition, target});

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

int main(int argc, char **argv)
{
    if (argc > 6 && std::strcmp(argv[1], "--child-write") == 0)
        return childWrite(argv);
    TestOutputFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outputfile.moc"
