// Writing a file whole or not at all: through a flushed and checked temporary
// file for regular files, in place for devices and pipes, and never leaving a
// temporary file behind, not even when a signal ends the program mid-write.
#include "pictures/outputfile.h"

#include "outputstages.h"
#include "pictures/outputfiletesting.h"
#include "pictures/reasons.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>
#include <random>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pictures {

namespace Testing {
namespace {
TemporaryKind temporaryKind = TemporaryKind::Unnamed;
StageHook stageHook = nullptr;
} // namespace

std::atomic<SequenceHook> sequenceHook{nullptr};

void setSequenceHook(SequenceHook hook)
{
    sequenceHook.store(hook);
}

void setTemporaryKind(TemporaryKind kind)
{
    temporaryKind = kind;
}

void setStageHook(StageHook hook)
{
    stageHook = hook;
}
} // namespace Testing

namespace {

bool fail(QString *error, const QString &reason)
{
    *error = reason;
    return false;
}

void reachStage(Testing::WriteStage stage)
{
    if (Testing::stageHook)
        Testing::stageHook(stage);
}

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

// The signals a user or the desktop sends to end a program. While a
// temporary file has a name, a handler removes it before the program ends;
// the name lives in static storage, as a handler may read nothing else.
constexpr std::array<int, 3> EndingSignals{SIGINT, SIGTERM, SIGHUP};
char temporaryName[PATH_MAX + 1];
std::atomic<bool> temporaryNamed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");
std::array<struct sigaction, EndingSignals.size()> previousActions;
std::array<volatile sig_atomic_t, EndingSignals.size()> deferredSignals{};

std::size_t slotOf(int signal)
{
    return std::size_t(std::find(EndingSignals.begin(), EndingSignals.end(), signal) - EndingSignals.begin());
}

bool endsTheProgram(const struct sigaction &action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// A signal that would end the program removes the temporary file and then
// ends it as it would have; one that the program handles itself waits for
// the write to finish.
void onEndingSignal(int signal)
{
    const std::size_t slot = slotOf(signal);
    if (slot >= EndingSignals.size())
        return;
    if (endsTheProgram(previousActions[slot])) {
        if (temporaryNamed.load())
            ::unlink(temporaryName);
        ::sigaction(signal, &previousActions[slot], nullptr);
        // Held until this handler returns, then delivered with its default action
        ::raise(signal);
        return;
    }
    deferredSignals[slot] = 1;
}

// Installs the handler above for the length of a write, for each ending
// signal the program does not ignore, and restores the program's own
// handling afterwards, passing on any signal that was deferred.
class CleanupOnSignal
{
public:
    CleanupOnSignal()
    {
        for (std::size_t slot = 0; slot < EndingSignals.size(); ++slot) {
            ::sigaction(EndingSignals[slot], nullptr, &previousActions[slot]);
            installed[slot] = (previousActions[slot].sa_flags & SA_SIGINFO) != 0
                || previousActions[slot].sa_handler != SIG_IGN;
            if (!installed[slot])
                continue;
            struct sigaction action {};
            action.sa_handler = onEndingSignal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            for (const int signal : EndingSignals)
                sigaddset(&action.sa_mask, signal);
            ::sigaction(EndingSignals[slot], &action, nullptr);
        }
    }
    ~CleanupOnSignal()
    {
        for (std::size_t slot = 0; slot < EndingSignals.size(); ++slot) {
            if (installed[slot])
                ::sigaction(EndingSignals[slot], &previousActions[slot], nullptr);
        }
        for (std::size_t slot = 0; slot < EndingSignals.size(); ++slot) {
            if (deferredSignals[slot]) {
                deferredSignals[slot] = 0;
                ::raise(EndingSignals[slot]);
            }
        }
    }
    CleanupOnSignal(const CleanupOnSignal &) = delete;
    CleanupOnSignal &operator=(const CleanupOnSignal &) = delete;

private:
    std::array<bool, EndingSignals.size()> installed{};
};

// Holds the ending signals back for a step that must not be cut in two:
// creating and naming the temporary file, and renaming it.
class HeldSignals
{
public:
    HeldSignals()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : EndingSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &previous);
    }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

private:
    sigset_t previous;
};

// Both called with the ending signals held.
void nameTemporary(const QByteArray &name)
{
    std::memcpy(temporaryName, name.constData(), std::size_t(name.size()) + 1);
    temporaryNamed.store(true);
}
void removeTemporary(const QByteArray &name)
{
    ::unlink(name.constData());
    temporaryNamed.store(false);
}

// Writes every byte, resuming after a partial write or an interruption;
// returns 0 or the error number.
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

// As writeAll, but a reader that has gone away gives EPIPE instead of
// ending the program with SIGPIPE.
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

// True for a link that names an open file descriptor, such as /dev/stdout
// (/proc/self/fd/1) or /dev/fd/3: what it points to is an open file, a pipe
// or a terminal, not a path to replace.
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

struct ResolvedPath {
    QByteArray path;
    bool descriptor = false; // names an open file descriptor
    int error = 0;
};

// Follows the symbolic links at the end of `path`, as opening it would, so
// that the file they point to is replaced and the links stay links.
ResolvedPath resolveLinks(QByteArray path)
{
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

// Writes to an existing device, pipe or open descriptor, which must never be
// replaced by a regular file.
bool writeInPlace(const QByteArray &name, const QByteArray &bytes, bool pipe, bool regular, PipeReader pipeReader,
                  QString *error)
{
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    if (regular)
        flags |= O_TRUNC;
    if (pipe && pipeReader == PipeReader::Refuse)
        flags |= O_NONBLOCK;
    int fd = -1;
    do
        fd = ::open(name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (pipe && errno == ENXIO)
            return fail(error, QStringLiteral("no program is reading from the pipe"));
        return fail(error, reasonFromErrno(errno));
    }
    if (flags & O_NONBLOCK)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    int result = writeAllToPipe(fd, bytes);
    if (result == 0 && regular && ::fsync(fd) != 0 && errno != EINVAL)
        result = errno;
    if (::close(fd) != 0 && result == 0 && errno != EINTR)
        result = errno;
    if (result != 0)
        return fail(error, reasonFromErrno(result));
    return true;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A fresh name for the temporary file beside `target`: hidden, and telling
// which file it belongs to should one ever be found.
QByteArray temporaryPattern(const QByteArray &target)
{
    return folderOf(target) + "/." + baseOf(target).left(200) + ".XXXXXX";
}

QByteArray randomTemporaryName(const QByteArray &target)
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = temporaryPattern(target);
    for (qsizetype i = name.size() - 6; i < name.size(); ++i)
        name[i] = letters[random() % (sizeof(letters) - 1)];
    return name;
}

// The rename is on the disk only once its folder is: flush it too. Some file
// systems cannot, which loses nothing that was written.
void flushFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Gives an unnamed temporary file the name `target`, or renames it over an
// existing one through a named step; with the ending signals held.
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
        temporaryNamed.store(false);
        return 0;
    }
    return EEXIST;
}

// A replacement may only be written where the file it replaces may.
bool checkReplaceable(const QByteArray &target, const struct stat *existing, QString *error)
{
    if (existing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return fail(error, errno == EACCES ? QStringLiteral("the file is read-only") : reasonFromErrno(errno));
    return true;
}

// Opens an unnamed temporary file in `folder` where the file system has
// them: the descriptor, or -1 with *failure 0 where it has none (the caller
// names one instead) or the error number.
int openUnnamed(const QByteArray &folder, int *failure)
{
    *failure = 0;
    if (Testing::temporaryKind != Testing::TemporaryKind::Unnamed || ::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        *failure = errno;
    return fd;
}

// A replaced file keeps its permissions, and its owner where we may set it.
void adoptPermissions(int fd, const struct stat *existing, bool named)
{
    if (existing) {
        if (::geteuid() == 0) {
            [[maybe_unused]] const int owned = ::fchown(fd, existing->st_uid, existing->st_gid);
        }
        ::fchmod(fd, existing->st_mode & 0777);
    } else if (named) {
        ::fchmod(fd, 0666 & ~currentUmask());
    }
}

// Replaces (or creates) the regular file `target` through a temporary file
// in its folder.
bool replaceFile(const QByteArray &target, const QByteArray &bytes, const struct stat *existing, QString *error)
{
    if (!checkReplaceable(target, existing, error))
        return false;

    const CleanupOnSignal cleanup;
    const QByteArray folder = folderOf(target);

    // Make the temporary file: without a name where the file system allows
    int creation = 0;
    int fd = openUnnamed(folder, &creation);
    if (creation != 0)
        return fail(error, creationReason(creation));
    QByteArray temporary;
    if (fd < 0) {
        const HeldSignals held;
        temporary = temporaryPattern(target);
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(error, creationReason(errno));
        nameTemporary(temporary);
    }
    const bool named = !temporary.isEmpty();
    const auto abandon = [&](int failure) {
        if (fd >= 0)
            ::close(fd);
        if (named) {
            const HeldSignals held;
            removeTemporary(temporary);
        }
        return fail(error, reasonFromErrno(failure));
    };

    adoptPermissions(fd, existing, named);

    // Write every byte and flush them to the disk, checking each step: a
    // full disk may show only when the data is flushed
    const qsizetype half = bytes.size() / 2;
    int result = writeAll(fd, bytes.constData(), half);
    if (result == 0) {
        reachStage(Testing::WriteStage::Writing);
        result = writeAll(fd, bytes.constData() + half, bytes.size() - half);
    }
    if (result == 0 && ::fsync(fd) != 0)
        result = errno;
    if (result == 0 && named) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0 && errno != EINTR)
            result = errno;
    }
    if (result != 0)
        return abandon(result);
    reachStage(Testing::WriteStage::Flushed);

    // Put it in place in one step that no ending signal can cut
    {
        const HeldSignals held;
        reachStage(Testing::WriteStage::Committing);
        if (named) {
            if (::rename(temporary.constData(), target.constData()) != 0) {
                result = errno;
                removeTemporary(temporary);
                return fail(error, reasonFromErrno(result));
            }
            temporaryNamed.store(false);
        } else {
            result = commitUnnamed(fd, target, existing != nullptr);
            ::close(fd);
            fd = -1;
            if (result != 0)
                return fail(error, reasonFromErrno(result));
        }
    }
    flushFolder(folder);
    return true;
}

} // namespace

namespace Output {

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
        if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
            destination.way = Destination::Way::InPlace;
            destination.pipe = S_ISFIFO(status.st_mode);
            return destination;
        }
        if (!S_ISREG(status.st_mode))
            return refuse(QStringLiteral("it is not a regular file"));
    }

    // A regular file, or none yet: through a temporary file, unless the name
    // is an open descriptor such as /dev/stdout redirected to a file
    const ResolvedPath target = resolveLinks(destination.name);
    if (target.error != 0)
        return refuse(reasonFromErrno(target.error));
    if (target.descriptor) {
        destination.way = Destination::Way::InPlace;
        destination.regular = true;
        return destination;
    }
    destination.way = Destination::Way::Replace;
    destination.target = target.path;
    return destination;
}

bool writeTo(const Destination &destination, const QByteArray &bytes, QString *error, PipeReader pipeReader)
{
    switch (destination.way) {
    case Destination::Way::Refuse:
        break;
    case Destination::Way::InPlace:
        return writeInPlace(destination.name, bytes, destination.pipe, destination.regular, pipeReader, error);
    case Destination::Way::Replace:
        return replaceFile(destination.target, bytes, destination.exists ? &destination.status : nullptr, error);
    }
    return fail(error, destination.refusal);
}

PreparedFile prepareUnnamed(const Destination &destination, const QByteArray &bytes)
{
    PreparedFile prepared;
    const struct stat *existing = destination.exists ? &destination.status : nullptr;
    if (!checkReplaceable(destination.target, existing, &prepared.error))
        return prepared;
    int creation = 0;
    const int fd = openUnnamed(folderOf(destination.target), &creation);
    if (creation != 0) {
        prepared.error = creationReason(creation);
        return prepared;
    }
    if (fd < 0) {
        prepared.unnamedUnsupported = true;
        return prepared;
    }
    adoptPermissions(fd, existing, false);

    // Write every byte and flush them to the disk, checking each step: a
    // full disk may show only when the data is flushed
    int result = writeAll(fd, bytes.constData(), bytes.size());
    if (result == 0 && ::fsync(fd) != 0)
        result = errno;
    if (result != 0) {
        ::close(fd);
        prepared.error = reasonFromErrno(result);
        return prepared;
    }
    prepared.fd = fd;
    return prepared;
}

bool commitPrepared(PreparedFile &prepared, const Destination &destination, QString *error)
{
    // The file has a name only inside the held step, so no handler is needed
    // to remove it
    int result = 0;
    {
        const HeldSignals held;
        result = commitUnnamed(prepared.fd, destination.target, destination.exists);
        ::close(prepared.fd);
        prepared.fd = -1;
    }
    if (result != 0)
        return fail(error, reasonFromErrno(result));
    return true;
}

void discardPrepared(PreparedFile &prepared)
{
    if (prepared.fd >= 0)
        ::close(prepared.fd);
    prepared.fd = -1;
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

} // namespace Output

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, PipeReader pipeReader)
{
    return Output::writeTo(Output::destinationOf(path), bytes, error, pipeReader);
}

} // namespace Pictures
