// Writing bytes to standard output, checked.
#include "cli/standardoutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Cli {

bool writeStandardOutput(const QByteArray &bytes, QString *error)
{
    // Writes in a loop because write may take fewer bytes than asked; next and left track the
    // unwritten tail, and an empty array writes nothing and succeeds.
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, next, std::size_t(left));
        // A signal that interrupts the call before any byte is written is retried, not reported.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A zero return sets no errno, so EIO's text is reported for it.
            const int code = written < 0 ? errno : EIO;
            QString reason = QString::fromLocal8Bit(std::strerror(code));
            // Only the first character is lower-cased, e.g. "Broken pipe" becomes "broken pipe";
            // error must not be null and is set only on failure.
            if (!reason.isEmpty())
                reason[0] = reason[0].toLower();
            *error = reason;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace Cli
