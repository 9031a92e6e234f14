// System errors in plain words, and file names made safe to print.
#include "safefile/reasons.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace SafeFile {

namespace {

// How a message names a descriptor.
QString descriptorName(int fd)
{
    // Descriptors 0 to 2 go by their standard names, so a message reads "standard output" rather
    // than "file descriptor 1"; any other number is shown as it is.
    switch (fd) {
    case 0:
        return QStringLiteral("standard input");
    case 1:
        return QStringLiteral("standard output");
    case 2:
        return QStringLiteral("standard error");
    default:
        return QStringLiteral("file descriptor %1").arg(fd);
    }
}

} // namespace

QString reasonFromErrno(int error)
{
    // Each listed error gets a fixed phrase in lower case that fits after a colon; ENXIO and
    // ENODEV share one, as do EMFILE and ENFILE.
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no space left on the device");
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
    case EFBIG:
        return QStringLiteral("the file would be larger than this system allows");
    case EROFS:
        return QStringLiteral("the file system is read-only");
    case EACCES:
        return QStringLiteral("permission denied");
    case EPERM:
        return QStringLiteral("the operation is not permitted");
    case ENOENT:
        return QStringLiteral("no such file or folder");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case ELOOP:
        return QStringLiteral("too many levels of symbolic links");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO:
        return QStringLiteral("an input/output error: the device may be failing or have been removed");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("no such device");
    case EPIPE:
        return QStringLiteral("the program reading from the pipe stopped reading");
    case ETXTBSY:
        return QStringLiteral("the file is a program that is running");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    case ENOMEM:
        return QStringLiteral("not enough memory");
    case EBUSY:
        return QStringLiteral("the file or device is busy");
    case EINTR:
        return QStringLiteral("interrupted");
    case EAGAIN:
        return QStringLiteral("the device is not ready; try again");
    case ETIMEDOUT:
        return QStringLiteral("the device or the network did not answer in time");
    case ESTALE:
        return QStringLiteral("the network file is no longer there");
    default:
        break;
    }
    // Any other error number falls back to the system's own text for it.
    return systemWords(error);
}

QString descriptorReason(int fd, int error)
{
    // A broken pipe is told as the reader of this descriptor having stopped, e.g. "the program
    // reading standard output stopped reading".
    if (error == EPIPE)
        return QStringLiteral("the program reading %1 stopped reading").arg(descriptorName(fd));
    if (error != EBADF)
        return reasonFromErrno(error);
    // EBADF alone is looked into further; F_GETFL fails when the descriptor is not open, e.g. a
    // closed fd 1 gives "standard output is closed", a closed fd 5 "file descriptor 5 is not
    // open".
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return fd <= 2 ? QStringLiteral("%1 is closed").arg(descriptorName(fd))
                       : QStringLiteral("%1 is not open").arg(descriptorName(fd));
    // An open descriptor that still gave EBADF on writing may be read-only; if it is not, the
    // system's wording for EBADF is used.
    if ((flags & O_ACCMODE) == O_RDONLY)
        return QStringLiteral("%1 is open only for reading").arg(descriptorName(fd));
    return reasonFromErrno(error);
}

QString systemWords(int error)
{
    // The text is decoded in the locale's encoding and its first letter lowered, so it reads
    // inside a sentence like the fixed phrases.
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString escapeControlCharacters(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // C0 controls, DEL with the C1 range, and the Unicode line and paragraph separators are
        // all escaped, since each could break or change a printed line.
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
        if (!control) {
            shown.append(c);
            continue;
        }
        switch (code) {
        case u'\n':
            shown.append(QLatin1String("\\n"));
            break;
        case u'\r':
            shown.append(QLatin1String("\\r"));
            break;
        case u'\t':
            shown.append(QLatin1String("\\t"));
            break;
        default:
            shown.append(code <= 0xFF ? QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'))
                                      : QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0')));
            break;
        }
    }
    return shown;
}

} // namespace SafeFile
