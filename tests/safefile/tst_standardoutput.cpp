// Writing to standard output: every byte, in order, through a pipe that
// takes them a little at a time, and each failure as its error number (a
// full device, a closed descriptor, a reader gone, never SIGPIPE), which
// each program then words itself. Standard output is pointed at the test's
// own descriptor only for the write.
#include "safefile/standardoutput.h"
#include "support/drainedpipe.h"
#include "support/filestate.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes `bytes` with descriptor 1 replaced by `fd` (-1: closed) for the
// length of the write.
int writeThrough(int fd, const QByteArray &bytes)
{
    const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0)
        ::dup2(fd, STDOUT_FILENO);
    else
        ::close(STDOUT_FILENO);
    const int result = SafeFile::writeStandardOutput(bytes);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return result;
}

} // namespace

class TestStandardOutput : public QObject
{
    Q_OBJECT

private slots:
    void everyByteThroughAPipe_data();
    void everyByteThroughAPipe();
    void failures_data();
    void failures();
};

void TestStandardOutput::everyByteThroughAPipe_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("nothing") << qsizetype(0);
    QTest::newRow("one byte") << qsizetype(1);
    // Many times a pipe's buffer, and more than one write's worth
    QTest::newRow("3 MB and a bit") << qsizetype(3 * 1024 * 1024 + 17);
}

void TestStandardOutput::everyByteThroughAPipe()
{
    QFETCH(qsizetype, size);
    // A reader that takes a few bytes at a time, so that every write waits
    // on it
    DrainedPipe pipe(1000);
    QVERIFY(pipe.valid());
    const QByteArray bytes = FileState::pattern(size, 4);
    const int result = writeThrough(pipe.writeEnd(), bytes);
    const QByteArray received = pipe.finish();
    QCOMPARE(result, 0);
    QVERIFY(received == bytes);
}

void TestStandardOutput::failures_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("error");
    QTest::newRow("a full device") << "/dev/full" << ENOSPC;
    QTest::newRow("a closed descriptor") << "" << EBADF;
    QTest::newRow("a descriptor open for reading") << "/dev/null" << EBADF;
    QTest::newRow("a pipe whose reader has gone") << "pipe" << EPIPE;
}

void TestStandardOutput::failures()
{
    QFETCH(QString, output);
    QFETCH(int, error);
    int fd = -1;
    if (output == "pipe") {
        int ends[2];
        QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
        ::close(ends[0]);
        fd = ends[1];
    } else if (!output.isEmpty()) {
        if (!QFile::exists(output))
            QSKIP("this system has no such device");
        fd = ::open(QFile::encodeName(output).constData(),
                    (output == "/dev/null" ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        QVERIFY(fd >= 0);
    }
    // SIGPIPE at its default action, which would end this program
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    const int result = writeThrough(fd, FileState::pattern(5000, 5));
    std::signal(SIGPIPE, previous);
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(result, error);
}

QTEST_APPLESS_MAIN(TestStandardOutput)
#include "tst_standardoutput.moc"
