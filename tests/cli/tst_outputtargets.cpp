// glomeron-render's output as a process sees it: standard output and the
// names of its descriptors, a reader that stops reading, a named pipe, a
// socket, a loop of links, a line break in a name, a file size limit that
// fails the write as a full disk does, a replaced file's ACL, and a texture
// cut short. Each failure exits 1 with one line naming the file and the
// reason, leaves an old file as it was and nothing beside it. Full and read-only file systems
// and device nodes need root: the safe-write library's tests write onto
// them, and tst_renderoutputroot checks that their failure reaches the user.
#include "renderprocess.h"
#include "support/accesscontrol.h"
#include "support/filesizelimit.h"
#include "support/filestate.h"
#include "support/giffile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>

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

// What the program's standard output is, set up in the child before it
// starts, with SIGPIPE and SIGXFSZ at their default actions (which end a
// program), whatever this test's own handling of them.
enum class Output { Pipe, ReaderGone, Closed, ReadOnly };

void defaultSignals()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

std::function<void(QProcess &)> childOutput(Output output)
{
    return [output](QProcess &process) {
        process.setChildProcessModifier([output] {
            defaultSignals();
            int ends[2];
            switch (output) {
            case Output::Pipe:
                break;
            case Output::ReaderGone:
                if (::pipe(ends) == 0) {
                    ::dup2(ends[1], STDOUT_FILENO);
                    ::close(ends[0]);
                    ::close(ends[1]);
                }
                break;
            case Output::Closed:
                ::close(STDOUT_FILENO);
                break;
            case Output::ReadOnly:
                ::dup2(::open("/dev/null", O_RDONLY), STDOUT_FILENO);
                break;
            }
        });
    };
}

} // namespace

Q_DECLARE_METATYPE(Output)

class TestOutputTargets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void standardOutput_data();
    void standardOutput();
    void descriptorAtItsOffset();
    void standardOutputThatCannotBeWritten_data();
    void standardOutputThatCannotBeWritten();
    void pipeWithAReader();
    void refused_data();
    void refused();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void keepsTheAcl();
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
    // How the shell set standard output up: a pipe, or a file opened by >
    // or by >> (whose old contents stay before the image)
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("redirection");
    for (const char *output : {"-", "/dev/stdout"}) {
        QTest::addRow("%s into a pipe", output) << output << "pipe";
        QTest::addRow("%s > a file", output) << output << ">";
        QTest::addRow("%s >> a file", output) << output << ">>";
    }
}

void TestOutputTargets::standardOutput()
{
    QFETCH(QString, output);
    QFETCH(QString, redirection);
    const QString redirected = path(QStringLiteral("redirected.bmp"));
    const QByteArray old("the old contents, longer than nothing\n");
    QVERIFY(writeAll(redirected, old));
    const RenderRun run = runRender({output}, [&](QProcess &process) {
        if (redirection == ">")
            process.setStandardOutputFile(redirected, QIODevice::Truncate);
        else if (redirection == ">>")
            process.setStandardOutputFile(redirected, QIODevice::Append);
    });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QByteArray bytes = redirection == "pipe" ? run.out : readAll(redirected);
    if (redirection == ">>") {
        QVERIFY(bytes.startsWith(old));
        bytes.remove(0, old.size());
    }
    QCOMPARE(bytes.size(), BitmapBytes);
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(entries(folder->path()), QStringList{"redirected.bmp"});
}

void TestOutputTargets::descriptorAtItsOffset()
{
    // /dev/fd/9 as a shell's 9>>file leaves it: the image after the old
    // contents, in the same file
    const QString file = path(QStringLiteral("log.bmp"));
    const QByteArray old("the old contents\n");
    QVERIFY(writeAll(file, old));
    const FileState::NodeStatus before = FileState::statusOf(file);
    const QByteArray name = QFile::encodeName(file);
    const RenderRun run = runRender({QStringLiteral("/dev/fd/9")}, [&name](QProcess &process) {
        process.setChildProcessModifier([&name] {
            defaultSignals();
            ::dup2(::open(name.constData(), O_WRONLY | O_APPEND), 9);
        });
    });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QByteArray bytes = readAll(file);
    QVERIFY(bytes.startsWith(old));
    QCOMPARE(bytes.size(), old.size() + BitmapBytes);
    QCOMPARE(bytes.mid(old.size(), 2), QByteArray("BM"));
    QVERIFY(FileState::statusOf(file) == before);
    QCOMPARE(entries(folder->path()), QStringList{"log.bmp"});
}

void TestOutputTargets::standardOutputThatCannotBeWritten_data()
{
    // One line saying what happened, exit 1, never a death by SIGPIPE
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Output>("output");
    QTest::addColumn<QString>("line");
    const QString stopped = QStringLiteral("glomeron-render: the program reading standard output stopped reading\n");
    QTest::newRow("-, the reader gone") << QStringList{"-"} << Output::ReaderGone << stopped;
    QTest::newRow("-, the reader gone, PNG") << QStringList{"--format", "png", "-"} << Output::ReaderGone << stopped;
    QTest::newRow("--help, the reader gone") << QStringList{"--help"} << Output::ReaderGone << stopped;
    QTest::newRow("/dev/stdout, the reader gone")
        << QStringList{"/dev/stdout"} << Output::ReaderGone
        << failureLine("/dev/stdout", QStringLiteral("the program reading standard output stopped reading"));
    QTest::newRow("-, closed") << QStringList{"-"} << Output::Closed
                               << "glomeron-render: standard output is closed\n";
    QTest::newRow("/dev/stdout, closed") << QStringList{"/dev/stdout"} << Output::Closed
                                         << failureLine("/dev/stdout", QStringLiteral("standard output is closed"));
    QTest::newRow("/dev/stdout, open only for reading")
        << QStringList{"/dev/stdout"} << Output::ReadOnly
        << failureLine("/dev/stdout", QStringLiteral("standard output is open only for reading"));
    QTest::newRow("/dev/fd/9, not open") << QStringList{"/dev/fd/9"} << Output::Pipe
                                         << failureLine("/dev/fd/9", QStringLiteral("file descriptor 9 is not open"));
}

void TestOutputTargets::standardOutputThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(Output, output);
    QFETCH(QString, line);
    const RenderRun run = runRender(arguments, childOutput(output));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, line);
    QCOMPARE(entries(folder->path()), QStringList());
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
    // A file size limit fails a write as a full disk does, and needs no
    // root. OUTPUT, and the line that says which file failed
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("failed"); // the file named in the line, in the folder
    const QString frames = QStringLiteral("frame%d.bmp");
    QTest::newRow("bitmap, new file") << QStringList{"sphere.bmp"} << false << "sphere.bmp";
    QTest::newRow("bitmap, old file") << QStringList{"sphere.bmp"} << true << "sphere.bmp";
    QTest::newRow("PNG, new file") << QStringList{"sphere.png"} << false << "sphere.png";
    QTest::newRow("PNG, old file") << QStringList{"sphere.png"} << true << "sphere.png";
    QTest::newRow("a sequence") << QStringList{"--frames", "3", frames} << false << "frame0.bmp";
    QTest::newRow("a sequence over old frames") << QStringList{"--frames", "3", frames} << true << "frame0.bmp";
}

void TestOutputTargets::fileSizeLimit()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, existing);
    QFETCH(QString, failed);
    const QString output = path(failed);
    const QByteArray old("the old picture");
    if (existing)
        QVERIFY(writeAll(output, old));
    const QStringList before = entries(folder->path());
    arguments.last() = path(arguments.last());

    // 1 kB, less than the smallest PNG of the default sphere, in the child
    // only, with SIGXFSZ at its default action: the program must not end by it
    const RenderRun run = runRender(arguments, [](QProcess &process) {
        process.setChildProcessModifier([] {
            defaultSignals();
            FileSizeLimit::set(1024);
        });
    });
    QCOMPARE(run.exitCode, 1);
    const QString frame = arguments.size() > 1 ? QStringLiteral("frame 0 ") : QString();
    QCOMPARE(run.err, QStringLiteral("glomeron-render: cannot write %1'%2': the file would be larger than this system allows\n")
                          .arg(frame, output));
    QCOMPARE(entries(folder->path()), before);
    if (existing)
        QCOMPARE(readAll(output), old);
}

void TestOutputTargets::keepsTheAcl()
{
    // A private file that one other user may read and write: replaced, it
    // grants that user the same and the owning group still nothing
    const QString unavailable = AccessControl::unavailableIn(folder->path());
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    const QString output = path(QStringLiteral("f.bmp"));
    const QString made = AccessControl::makeSharedPrivateFile(output, "old\n", QStringLiteral("rw"));
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QString acl = QStringLiteral("user::rw-\nuser:65534:rw-\ngroup::---\nmask::rw-\nother::---");
    QCOMPARE(AccessControl::of(output), acl);

    const RenderRun run = runRender({output});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(output).size(), BitmapBytes);
    QCOMPARE(AccessControl::of(output), acl);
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
