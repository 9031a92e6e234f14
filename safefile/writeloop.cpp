// The write loop, and the same with SIGPIPE taken back.
#include "writeloop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace SafeFile {

int writeAll(int fd, const char *data, qsizetype size)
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

int writeAllToPipe(int fd, const QByteArray &bytes)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    sigset_t pending;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const int result = writeAll(fd, bytes.constData(), bytes.size());
    if (result == EPIPE && !alreadyPending) {
        // Take back the SIGPIPE that this write raised
        const timespec noWait{0, 0};
        int taken = 0;
        do
            taken = ::sigtimedwait(&pipeSignal, nullptr, &noWait);
        while (taken < 0 && errno == EINTR);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

} // namespace SafeFile
