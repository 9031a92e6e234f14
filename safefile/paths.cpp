// A path's parts, and following its links up to a file descriptor's name.
#include "paths.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

bool allDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process whose descriptors the folder `folder` lists (/proc/<pid>/fd,
// or /proc/<pid>/task/<tid>/fd as /proc/thread-self/fd is), or 0 when it is
// no such folder.
pid_t descriptorFolderOwner(const QByteArray &folder)
{
    char canonicalFolder[PATH_MAX];
    if (::realpath(folder.constData(), canonicalFolder) == nullptr)
        return 0;
    const QByteArray canonical(canonicalFolder);
    if (!canonical.startsWith("/proc/") || !canonical.endsWith("/fd"))
        return 0;
    const QList<QByteArray> parts = canonical.mid(6).split('/');
    const bool listed = (parts.size() == 2 && allDigits(parts[0]))
        || (parts.size() == 4 && allDigits(parts[0]) && parts[1] == "task" && allDigits(parts[2]));
    return listed ? pid_t(parts[0].toLong()) : 0;
}

} // namespace

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray baseOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

ResolvedPath resolveLinks(QByteArray path)
{
    // As many links as the kernel follows before it gives ELOOP
    for (int hops = 0; hops < 40; ++hops) {
        // A name of one of this process's descriptors, whether it is open
        // or not: the caller looks at the descriptor itself
        const pid_t owner = descriptorFolderOwner(folderOf(path));
        const QByteArray base = baseOf(path);
        if (owner == ::getpid() && allDigits(base) && base.size() < 10)
            return ResolvedPath{path, true, base.toInt()};

        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? ResolvedPath{path} : ResolvedPath{path, false, -1, errno};
        if (!S_ISLNK(status.st_mode))
            return ResolvedPath{path};
        if (owner != 0)
            return ResolvedPath{path, true};
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (length < 0)
            return ResolvedPath{path, false, -1, errno};
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return ResolvedPath{path, false, -1, ELOOP};
}

} // namespace SafeFile
