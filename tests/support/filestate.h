// What the tests of saving look at on disk: a file's bytes, a folder's
// every entry (hidden files, sockets, pipes and devices included, so that a
// temporary file left behind always shows), and which node a name points to.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace FileState {

// Bytes that differ from one position to the next, so that a file cut
// short or shifted anywhere compares unequal; `seed` makes another run.
inline QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    return bytes;
}

// The whole file, or nothing when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a fixture file; false unless every byte was written.
inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry of a folder by name, hidden and special files included.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// The node behind a name, to tell a device or a pipe written in place from
// one replaced by a regular file.
struct NodeStatus {
    bool exists = false;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const NodeStatus &) const = default;
};

inline NodeStatus statusOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, status.st_mode, status.st_rdev, status.st_ino};
}

} // namespace FileState
