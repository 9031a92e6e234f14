// The choice among the ways to write a path, and writeFileAtomically.
#include "destination.h"

#include "paths.h"
#include "replace.h"
#include "safefile/reasons.h"

#include <QFile>

#include <cerrno>

namespace SafeFile {

Destination destinationOf(const QString &path)
{
    Destination destination;
    destination.name = QFile::encodeName(path);
    const auto refuse = [&destination](const QString &reason) {
        destination.way = Destination::Way::Refuse;
        destination.refusal = reason;
        return destination;
    };
    if (destination.name.isEmpty())
        return refuse(QStringLiteral("no file name was given"));

    // What is there decides how to write: devices and pipes in place, never
    // replaced; a folder, a socket or a disk not at all
    struct stat &status = destination.status;
    destination.exists = ::stat(destination.name.constData(), &status) == 0;
    if (!destination.exists && errno != ENOENT)
        return refuse(reasonFromErrno(errno));
    if (destination.exists) {
        if (S_ISDIR(status.st_mode))
            return refuse(QStringLiteral("it is a folder"));
        if (S_ISSOCK(status.st_mode))
            return refuse(QStringLiteral("it is a socket, not a file"));
        if (S_ISBLK(status.st_mode))
            return refuse(QStringLiteral("it is a block device (a disk or a partition), which this program never writes to"));
        if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode))
            return refuse(QStringLiteral("it is not a regular file"));
    }

    // A name of one of this program's descriptors (/dev/stdout, /dev/fd/3)
    // is written through the descriptor, at the offset the shell left; one
    // that is closed fails there with its own words
    const ResolvedPath target = resolveLinks(destination.name);
    if (target.error != 0)
        return refuse(reasonFromErrno(target.error));
    if (target.ownDescriptor >= 0) {
        destination.way = Destination::Way::InPlace;
        destination.node.descriptor = target.ownDescriptor;
        return destination;
    }
    if (destination.exists && !S_ISREG(status.st_mode)) {
        destination.way = Destination::Way::InPlace;
        destination.node.pipe = S_ISFIFO(status.st_mode);
        return destination;
    }

    // A regular file, or none yet: through a temporary file, unless the name
    // is another process's descriptor, which can only be opened again
    if (target.descriptor) {
        destination.way = Destination::Way::InPlace;
        destination.node.regular = true;
        return destination;
    }
    destination.way = Destination::Way::Replace;
    destination.target = target.path;
    return destination;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, PipeReader pipeReader)
{
    const Destination destination = destinationOf(path);
    switch (destination.way) {
    case Destination::Way::Refuse:
        break;
    case Destination::Way::InPlace:
        return writeInPlace(destination.name, bytes, destination.node, pipeReader, error);
    case Destination::Way::Replace:
        return replaceFile(destination.target, bytes, destination.existing(), error);
    }
    *error = destination.refusal;
    return false;
}

} // namespace SafeFile
