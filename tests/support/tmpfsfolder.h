// A folder with a tiny tmpfs of its own mounted on it, for the tests of
// writing onto file systems that fail: made in a temporary folder, mounted
// in the private mount namespace that privatemounts.h enters (so only a test
// running as root can have one), and unmounted when destroyed. A test
// brings the file system, or a name in it, into the condition it needs:
// full to the last byte, read-only, or a device node.
#pragma once

#include "support/filestate.h"
#include "support/privatemounts.h"

#include <QDir>
#include <QMetaType>
#include <QTemporaryDir>

class TmpfsFolder
{
public:
    enum class Condition {
        TooSmall,    // as mounted: with 64 kB, room for a small old file, not for a 192 kB bitmap
        Full,        // filled to the last byte, after the old file is written
        ReadOnly,    // remounted read-only, after the old file is written
        NullDevice,  // the name is a private twin of /dev/null (1, 3)
        FullDevice,  // the name is a private twin of /dev/full (1, 7)
        BlockDevice, // the name is a block device with a loop device's number, never written to
    };

    // Mounts an empty tmpfs of `bytes`; `error` says why it could not.
    explicit TmpfsFolder(qint64 bytes = 64 * 1024)
    {
        if (!folder.isValid()) {
            error = QStringLiteral("cannot make a temporary folder");
            return;
        }
        mountPoint = folder.filePath(QStringLiteral("mounted"));
        if (!QDir().mkdir(mountPoint)) {
            error = QStringLiteral("cannot make %1").arg(mountPoint);
            return;
        }
        error = PrivateMounts::mountTmpfs(mountPoint, bytes);
    }
    ~TmpfsFolder() { PrivateMounts::unmount(mountPoint); }
    TmpfsFolder(const TmpfsFolder &) = delete;
    TmpfsFolder &operator=(const TmpfsFolder &) = delete;

    // Empty once the tmpfs is mounted.
    QString error;

    QString path() const { return mountPoint; }
    QString path(const QString &name) const { return QDir(mountPoint).filePath(name); }

    // Every entry of the mounted folder, hidden and special files included.
    QStringList entries() const { return FileState::entries(mountPoint); }

    // Writes `old` to `name` unless it is null, then brings the file system,
    // or `name` itself, into `condition`. An error, or empty.
    QString arrange(Condition condition, const QString &name, const QByteArray &old = QByteArray())
    {
        if (!old.isNull() && !FileState::writeAll(path(name), old))
            return QStringLiteral("cannot write %1").arg(path(name));
        switch (condition) {
        case Condition::TooSmall:
            return QString();
        case Condition::Full:
            return PrivateMounts::fillUp(mountPoint);
        case Condition::ReadOnly:
            return PrivateMounts::remountReadOnly(mountPoint);
        case Condition::NullDevice:
            return PrivateMounts::makeCharacterDevice(path(name), 1, 3);
        case Condition::FullDevice:
            return PrivateMounts::makeCharacterDevice(path(name), 1, 7);
        case Condition::BlockDevice:
            return PrivateMounts::makeBlockDevice(path(name), 7, 200);
        }
        return QStringLiteral("no such condition");
    }

private:
    QTemporaryDir folder;
    QString mountPoint;
};

Q_DECLARE_METATYPE(TmpfsFolder::Condition)
