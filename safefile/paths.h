// Paths as the file system sees them: a path's folder and last part, and
// the file a path names once the symbolic links at its end are followed.
#pragma once

#include <QByteArray>

namespace SafeFile {

// The folder `path` is in: "." for a bare name, "/" for a name in the root.
QByteArray folderOf(const QByteArray &path);

// The last part of `path`.
QByteArray baseOf(const QByteArray &path);

struct ResolvedPath {
    QByteArray path;
    bool descriptor = false; // names a file descriptor (/dev/stdout, /dev/fd/3, /proc/<pid>/fd/3)
    int ownDescriptor = -1;  // its number when it is this process's own, open or not
    int error = 0;           // why it could not be followed, or 0
};

// Follows the symbolic links at the end of `path`, as opening it would, so
// that the file they point to is replaced and the links stay links. Stops
// at a name of a file descriptor: what it points to is an open file, a pipe
// or a terminal, not a path to replace.
ResolvedPath resolveLinks(QByteArray path);

} // namespace SafeFile
