// File systems that fail on purpose, for the tests of saving: a private
// mount namespace in which a test running as root mounts tiny or read-only
// tmpfs file systems and makes device nodes that nothing outside the test
// process sees, and that vanish with it. A test program that includes this
// enters the namespace before main() when it runs as root.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace PrivateMounts {

// What a test program returns when it cannot run; its ctest entry maps it
// to "skipped".
constexpr int SkipReturnCode = 77;

// Moves this process into a mount namespace of its own, with no mount
// shared back to the system. Must run before any thread starts.
inline bool enter()
{
    if (::geteuid() != 0)
        return false;
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Entered before main(), while the process has one thread.
inline const bool available = enter();

inline QString systemError(const char *what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Mounts an empty tmpfs of `bytes` on `folder`; an error, or empty.
inline QString mountTmpfs(const QString &folder, qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        return systemError("cannot mount a tmpfs on", folder);
    return QString();
}

inline QString remountReadOnly(const QString &folder)
{
    if (::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return systemError("cannot make read-only", folder);
    return QString();
}

inline void unmount(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// Writes a file of zeros into `folder` until its file system is full.
inline QString fillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return filler.errorString();
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray page(1, '\0');
    while (filler.write(page) == 1) {
    }
    return QString();
}

// A character device node, such as a private twin of /dev/null (1, 3) or
// /dev/full (1, 7).
inline QString makeCharacterDevice(const QString &path, unsigned major, unsigned minor)
{
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(major, minor)) != 0)
        return systemError("cannot make the device node", path);
    return QString();
}

inline QString makeBlockDevice(const QString &path, unsigned major, unsigned minor)
{
    if (::mknod(QFile::encodeName(path).constData(), S_IFBLK | 0600, makedev(major, minor)) != 0)
        return systemError("cannot make the device node", path);
    return QString();
}

// Makes a folder read-only for this process until destroyed: as root, who
// ignores permission bits, by a read-only bind mount of the folder on itself
// in the private namespace; otherwise by taking away its write permission.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : folder(folder), name(QFile::encodeName(folder))
    {
        if (available) {
            if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0) {
                error = systemError("cannot bind", folder);
                return;
            }
            mounted = true;
            if (::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                error = systemError("cannot make read-only", folder);
        } else if (::chmod(name.constData(), 0555) != 0) {
            error = systemError("cannot make read-only", folder);
        }
    }
    ~ReadOnlyFolder()
    {
        if (mounted)
            ::umount2(name.constData(), MNT_DETACH);
        else if (!available)
            ::chmod(name.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Empty when the folder is read-only now.
    QString error;

private:
    QString folder;
    QByteArray name;
    bool mounted = false;
};

} // namespace PrivateMounts

// main() for a test program whose every case needs the private namespace:
// without root it says why and returns SkipReturnCode, which its ctest entry
// reports as skipped, never as passed.
#define PRIVATE_MOUNTS_TEST_MAIN(TestClass, Application)                                                  \
    int main(int argc, char **argv)                                                                       \
    {                                                                                                     \
        if (!PrivateMounts::available) {                                                                  \
            std::printf("SKIP: " #TestClass " needs root, to mount file systems in a private namespace\n"); \
            return PrivateMounts::SkipReturnCode;                                                         \
        }                                                                                                 \
        Application app(argc, argv);                                                                      \
        TestClass test;                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                        \
        return QTest::qExec(&test, argc, argv);                                                           \
    }
