// Naming the temporary file: a link or a rename with the ending signals
// held, then the folder flushed.
#include "commit.h"

#include "endingsignals.h"
#include "hooks.h"
#include "paths.h"
#include "safefile/reasons.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace SafeFile {

namespace {

QByteArray randomTemporaryName(const QByteArray &target)
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = temporaryPattern(target);
    for (qsizetype i = name.size() - 6; i < name.size(); ++i)
        name[i] = letters[random() % (sizeof(letters) - 1)];
    return name;
}

// Gives an unnamed temporary file the name `target`: a link where there is
// no file of that name, or a link to a fresh name and a rename over the
// existing one, as a link cannot replace a file. 0 or the error number.
int commitUnnamed(int fd, const QByteArray &target, bool exists)
{
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(fd);
    if (!exists) {
        if (::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = randomTemporaryName(target);
        if (::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        nameTemporary(temporary);
        if (::rename(temporary.constData(), target.constData()) != 0) {
            const int renameError = errno;
            removeTemporary(temporary);
            return renameError;
        }
        forgetTemporary();
        return 0;
    }
    return EEXIST;
}

// The rename is on the disk only once its folder is.
void flushFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool commit(TemporaryFile &file, const QByteArray &target, bool exists, QString *error)
{
    const HeldSignals held;
    Hooks::reachStage(Testing::WriteStage::Committing);
    int result = 0;
    if (file.named()) {
        if (::rename(file.name.constData(), target.constData()) != 0) {
            result = errno;
            removeTemporary(file.name);
        } else {
            forgetTemporary();
        }
        file.name.clear();
    } else {
        result = commitUnnamed(file.fd, target, exists);
        ::close(file.fd);
        file.fd = -1;
    }
    if (result != 0) {
        *error = reasonFromErrno(result);
        return false;
    }
    return true;
}

void flushFolders(const QList<QByteArray> &targets)
{
    QList<QByteArray> folders;
    for (const QByteArray &target : targets) {
        const QByteArray folder = folderOf(target);
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QByteArray &folder : folders)
        flushFolder(folder);
}

} // namespace SafeFile
