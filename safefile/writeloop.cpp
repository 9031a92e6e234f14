// The write loop, with the signals a failed write raises taken back.
#include "writeloop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// A write that fails with one of these errors raises the signal beside it
// on the writing thread, which by default ends the program.
struct RaisedSignal {
    int error;
    int signal;
};
constexpr std::array<RaisedSignal, 2> RaisedSignals{{{EPIPE, SIGPIPE}, {EFBIG, SIGXFSZ}}};

int writeEvery(int fd, const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, std::size_t(std::min<qsizetype>(size - done, 1 << 20)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        done += written;
    }
    return 0;
}

} // namespace

int writeAll(int fd, const char *data, qsizetype size)
{
    // Held on this thread for the write; one that was waiting already is
    // not this write's, and is left to arrive
    sigset_t raised;
    sigemptyset(&raised);
    for (const RaisedSignal &pair : RaisedSignals)
        sigaddset(&raised, pair.signal);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &raised, &previous);
    sigset_t pending;
    sigpending(&pending);

    const int result = writeEvery(fd, data, size);
    for (const RaisedSignal &pair : RaisedSignals) {
        if (result != pair.error || sigismember(&pending, pair.signal) == 1)
            continue;
        sigset_t taken;
        sigemptyset(&taken);
        sigaddset(&taken, pair.signal);
        const timespec noWait{0, 0};
        int got = 0;
        do
            got = ::sigtimedwait(&taken, nullptr, &noWait);
        while (got < 0 && errno == EINTR);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

int writeAllAndFlush(int fd, const QByteArray &bytes)
{
    const int result = writeAll(fd, bytes.constData(), bytes.size());
    if (result != 0)
        return result;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::fsync(fd) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace SafeFile
