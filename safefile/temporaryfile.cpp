// Making the temporary file, writing and flushing it, and dropping it.
#include "temporaryfile.h"

#include "endingsignals.h"
#include "hooks.h"
#include "keptpermissions.h"
#include "paths.h"
#include "safefile/reasons.h"
#include "writeloop.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// Why a file could not be made in a folder.
QString creationReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    case EACCES:
        return QStringLiteral("no permission to create a file in the folder");
    default:
        return reasonFromErrno(error);
    }
}

// A replacement may only be written where the file it replaces may.
bool checkReplaceable(const QByteArray &target, const struct stat *existing, QString *error)
{
    if (existing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
        *error = errno == EACCES ? QStringLiteral("the file is read-only") : reasonFromErrno(errno);
        return false;
    }
    return true;
}

// Opens an unnamed temporary file in `folder` where the file system has
// them: 0 with file->fd set, 0 with file->fd -1 where it has none, or the
// error number.
int makeUnnamed(const QByteArray &folder, TemporaryFile *file)
{
    // Giving it a name later goes through /proc/self/fd
    if (!Hooks::unnamedAllowed() || ::access("/proc/self/fd", X_OK) != 0)
        return 0;
    file->fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file->fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    return 0;
}

// Makes a temporary file with a fresh name beside `target`, known to the
// signal handler from the moment it exists. 0 or the error number.
int makeNamed(const QByteArray &target, TemporaryFile *file)
{
    const HeldSignals held;
    QByteArray name = temporaryPattern(target);
    file->fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (file->fd < 0)
        return errno;
    file->name = name;
    nameTemporary(name);
    return 0;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A replaced file keeps its permissions (keptpermissions.h); a new one gets
// those any new file would (an unnamed file has them already).
void adoptPermissions(const TemporaryFile &file, const QByteArray &target, const struct stat *existing)
{
    if (existing)
        keepPermissions(file.fd, target, *existing);
    else if (file.named())
        ::fchmod(file.fd, 0666 & ~currentUmask());
}

// Writes every byte and flushes them to the disk, checking each step: a
// full disk may show only when the data is flushed, and on some file
// systems (NFS) only when the file is closed, which a named file is here.
// An unnamed file stays open, to be given its name. 0 or the error number.
int writeAndFlush(TemporaryFile &file, const QByteArray &bytes)
{
    const qsizetype half = bytes.size() / 2;
    int result = writeAll(file.fd, bytes.constData(), half);
    if (result == 0) {
        Hooks::reachStage(Testing::WriteStage::Writing);
        result = writeAll(file.fd, bytes.constData() + half, bytes.size() - half);
    }
    if (result == 0 && ::fsync(file.fd) != 0)
        result = errno;
    if (result == 0 && file.named()) {
        const int closed = ::close(file.fd);
        file.fd = -1;
        if (closed != 0 && errno != EINTR)
            result = errno;
    }
    if (result == 0)
        Hooks::reachStage(Testing::WriteStage::Flushed);
    return result;
}

} // namespace

QByteArray temporaryPattern(const QByteArray &target)
{
    return folderOf(target) + "/." + baseOf(target).left(200) + ".XXXXXX";
}

bool writeTemporary(TemporaryFile *file, const QByteArray &target, const struct stat *existing,
                    const QByteArray &bytes, TemporaryKinds kinds, QString *error)
{
    if (!checkReplaceable(target, existing, error))
        return false;

    // Make it: without a name where the file system allows
    int creation = makeUnnamed(folderOf(target), file);
    if (creation == 0 && file->fd < 0) {
        if (kinds == TemporaryKinds::UnnamedOnly)
            return true;
        creation = makeNamed(target, file);
    }
    if (creation != 0) {
        *error = creationReason(creation);
        return false;
    }

    adoptPermissions(*file, target, existing);
    const int result = writeAndFlush(*file, bytes);
    if (result != 0) {
        discard(*file);
        *error = reasonFromErrno(result);
        return false;
    }
    return true;
}

void discard(TemporaryFile &file)
{
    if (file.fd >= 0)
        ::close(file.fd);
    file.fd = -1;
    if (file.named()) {
        const HeldSignals held;
        removeTemporary(file.name);
        file.name.clear();
    }
}

} // namespace SafeFile
