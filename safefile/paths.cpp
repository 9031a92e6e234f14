// A path's parts, and following its links, /proc/self/fd's included.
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

// True for a link that names an open file descriptor, such as /dev/stdout
// (/proc/self/fd/1) or /dev/fd/3: the folder it is in is a process's fd
// folder, /proc/<pid>/fd or /proc/<pid>/task/<tid>/fd.
bool isDescriptorLink(const QByteArray &path)
{
    char folder[PATH_MAX];
    if (::realpath(folderOf(path).constData(), folder) == nullptr)
        return false;
    const QByteArray canonical(folder);
    if (!canonical.startsWith("/proc/") || !canonical.endsWith("/fd"))
        return false;
    const QList<QByteArray> parts = canonical.mid(6).split('/');
    const auto digits = [](const QByteArray &part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return (parts.size() == 2 && digits(parts[0]))
        || (parts.size() == 4 && digits(parts[0]) && parts[1] == "task" && digits(parts[2]));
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
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? ResolvedPath{path} : ResolvedPath{path, false, errno};
        if (!S_ISLNK(status.st_mode))
            return ResolvedPath{path};
        if (isDescriptorLink(path))
            return ResolvedPath{path, true};
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (length < 0)
            return ResolvedPath{path, false, errno};
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return ResolvedPath{path, false, ELOOP};
}

} // namespace SafeFile
