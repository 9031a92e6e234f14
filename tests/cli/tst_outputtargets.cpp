// glomeron-render's output as a process sees it: standard output, a named
// pipe, a socket, a loop of links, a line break in a name, a file size limit
// that fails the write as a full disk does, and a texture cut short. Each
// failure exits 1 with one line naming the file and the reason, leaves an
// old file as it was and nothing beside it. Full and read-only file systems
// and device nodes need root: the safe-write library's tests write onto
// them, and tst_renderoutputroot checks that their failure reaches the user.
#include "renderprocess.h"
#include "support/filestate.h"
#include "support/giffile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using FileState::entries;
using FileState::writeAll;

constexpr qsizetype BitmapBytes = 196662;

mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

QString failureLine(const QString &output, const QString &reason)
{
    return QStringLiteral("glomeron-render: cannot write '%1': %2\n").arg(output, reason);
}

} // namespace

class TestOutputTargets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void standardOutput_data();
    void standardOutput();
    void pipeWithAReader();
    void refused_data();
    void refused();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void cutShortTexture_data();
    void cutShortTexture();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    std::unique_ptr<QTemporaryDir> folder;
};

void TestOutputTargets::initTestCase()
{
    QVERIFY(QFileInfo(QStringLiteral(GLOMERON_RENDER)).isExecutable());
}

void TestOutputTargets::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestOutputTargets::standardOutput_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("/dev/stdout is a pipe") << false;
    QTest::newRow("/dev/stdout redirected to a file") << true;
}

void TestOutputTargets::standardOutput()
{
    QFETCH(bool, toFile);
    const QString redirected = path(QStringLiteral("redirected.bmp"));
    const RenderRun run = runRender({QStringLiteral("/dev/stdout")}, [&](QProcess &process) {
        if (toFile)
            process.setStandardOutputFile(redirected);
    });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QByteArray bytes = toFile ? readAll(redirected) : run.out;
    QCOMPARE(bytes.size(), BitmapBytes);
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(entries(folder->path()), toFile ? QStringList{"redirected.bmp"} : QStringList{});
}

void TestOutputTargets::pipeWithAReader()
{
    // The program waits for a reader, as a shell's redirection does, and
    // the pipe stays a pipe
    const QString fifo = path(QStringLiteral("pipe.bmp"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QByteArray received;
    std::thread reader([&] {
        QFile pipe(fifo);
        if (pipe.open(QIODevice::ReadOnly))
            received = pipe.readAll();
    });
    const RenderRun run = runRender({fifo});
    if (run.exitCode != 0) {
        // Let the reader go if the program never opened the pipe
        QFile unblock(fifo);
        unblock.open(QIODevice::WriteOnly);
    }
    reader.join();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(received.size(), BitmapBytes);
    QVERIFY(received.startsWith("BM"));
    QVERIFY(S_ISFIFO(modeOf(fifo)));
    QCOMPARE(entries(folder->path()), QStringList{"pipe.bmp"});
}

void TestOutputTargets::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");  // the name as the message shows it
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder.bmp" << "folder.bmp" << "it is a folder";
    QTest::newRow("a socket") << "socket.bmp" << "socket.bmp" << "it is a socket, not a file";
    QTest::newRow("a loop of links") << "loop.bmp" << "loop.bmp" << "too many levels of symbolic links";
    QTest::newRow("a missing folder") << "missing/sphere.bmp" << "missing/sphere.bmp" << "the folder does not exist";
    QTest::newRow("a line break in a missing folder's name")
        << "missing\nglomeron-render: saved/sphere.bmp" << "missing\\nglomeron-render: saved/sphere.bmp"
        << "the folder does not exist";
}

void TestOutputTargets::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.bmp")));
    QVERIFY(QFile::link(QStringLiteral("loop2.bmp"), path(QStringLiteral("loop.bmp"))));
    QVERIFY(QFile::link(QStringLiteral("loop.bmp"), path(QStringLiteral("loop2.bmp"))));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(path(QStringLiteral("socket.bmp")));
    QVERIFY(socketName.size() < qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    const QStringList before = entries(folder->path());

    const RenderRun run = runRender({path(name)});
    ::close(socketFd);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, failureLine(path(shown), reason));
    QCOMPARE(entries(folder->path()), before);
    QVERIFY(S_ISSOCK(modeOf(path(QStringLiteral("socket.bmp")))));
    QVERIFY(S_ISDIR(modeOf(path(QStringLiteral("folder.bmp")))));
}

void TestOutputTargets::fileSizeLimit_data()
{
    // A file size limit fails a write as a full disk does, and needs no root
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("bitmap, new file") << "sphere.bmp" << false;
    QTest::newRow("bitmap, old file") << "sphere.bmp" << true;
    QTest::newRow("PNG, new file") << "sphere.png" << false;
    QTest::newRow("PNG, old file") << "sphere.png" << true;
}

void TestOutputTargets::fileSizeLimit()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    const QString output = path(name);
    const QByteArray old("the old picture");
    if (existing)
        QVERIFY(writeAll(output, old));
    const QStringList before = entries(folder->path());

    // 1 kB: less than the smallest PNG of the default sphere
    const RenderRun run = runRender({output}, [](QProcess &process) {
        process.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, failureLine(output, QStringLiteral("the file would be larger than this system allows")));
    QCOMPARE(entries(folder->path()), before);
    if (existing)
        QCOMPARE(readAll(output), old);
}

void TestOutputTargets::cutShortTexture_data()
{
    // Half a texture is refused, never rendered with black or grey rows
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QString>("reason");
    QImage picture(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    QTest::newRow("half a GIF") << "texture.gif" << gifBytes(picture) << "the GIF is cut short";
    QTest::newRow("half a JPEG") << "texture.jpg" << jpeg << "the JPEG is cut short";
}

void TestOutputTargets::cutShortTexture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, whole);
    QFETCH(QString, reason);
    const QString texture = path(name);
    const QString output = path(QStringLiteral("sphere.bmp"));
    QVERIFY(writeAll(texture, whole));
    QCOMPARE(runRender({QStringLiteral("--texture"), texture, output}).exitCode, 0);
    QVERIFY(QFile::remove(output));

    QVERIFY(writeAll(texture, whole.left(whole.size() / 2)));
    const RenderRun run = runRender({QStringLiteral("--texture"), texture, output});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("glomeron-render: cannot read the texture '%1': %2").arg(texture, reason)),
             qPrintable(run.err));
    QCOMPARE(entries(folder->path()), QStringList{name});
}

QTEST_GUILESS_MAIN(TestOutputTargets)
#include "tst_outputtargets.moc"
