// Writing in place: devices, named pipes and open descriptors.
#include "inplace.h"

#include "safefile/reasons.h"
#include "writeloop.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace SafeFile {

bool writeInPlace(const QByteArray &name, const QByteArray &bytes, InPlaceNode node, PipeReader pipeReader,
                  QString *error)
{
    if (node.descriptor >= 0) {
        const int result = writeAllAndFlush(node.descriptor, bytes);
        if (result != 0)
            *error = descriptorReason(node.descriptor, result);
        return result == 0;
    }

    // A pipe that must not wait for its reader opens without blocking, which
    // fails at once when there is none
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    if (node.regular)
        flags |= O_TRUNC;
    if (node.pipe && pipeReader == PipeReader::Refuse)
        flags |= O_NONBLOCK;
    int fd = -1;
    do
        fd = ::open(name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = node.pipe && errno == ENXIO ? QStringLiteral("no program is reading from the pipe")
                                             : reasonFromErrno(errno);
        return false;
    }
    if (flags & O_NONBLOCK)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // Every write checked; a regular file flushed too, where it can be
    int result = writeAllAndFlush(fd, bytes);
    if (::close(fd) != 0 && result == 0 && errno != EINTR)
        result = errno;
    if (result != 0) {
        *error = reasonFromErrno(result);
        return false;
    }
    return true;
}

} // namespace SafeFile
