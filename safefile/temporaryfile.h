// The temporary file a replacement is written to before it takes its name:
// made in the folder of the file it replaces, with that file's permissions,
// written and flushed to the disk with every step checked, or removed.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace SafeFile {

struct TemporaryFile {
    int fd = -1;     // open until it takes its name or is discarded (a named one: until it is flushed)
    QByteArray name; // its own name while it has one; empty for an unnamed file
    bool named() const { return !name.isEmpty(); }
};

// Where a temporary file may be made.
enum class TemporaryKinds {
    UnnamedOnly,    // an unnamed file, or none where the file system has no unnamed files
    UnnamedOrNamed, // a named file where the file system has no unnamed ones
};

// Checks that `target` may be replaced, makes a temporary file beside it
// that takes the permissions of `existing` (null: `target` does not exist
// yet), writes every byte to it and flushes them to the disk. On failure
// removes the temporary file, returns false and sets *error to the reason
// in plain words. With UnnamedOnly on a file system without unnamed files
// it makes nothing and returns true with file->fd -1.
//
// A named file is made with the ending signals held and registered for the
// handler that removes it (endingsignals.h), which the caller installs.
// With UnnamedOnly this touches no signal handling and no shared state, so
// that several may be written at once on different threads.
bool writeTemporary(TemporaryFile *file, const QByteArray &target, const struct stat *existing,
                    const QByteArray &bytes, TemporaryKinds kinds, QString *error);

// The name of a temporary file beside `target`, with six X for the
// letters that make it fresh: hidden, and telling which file it belongs to
// should one ever be found.
QByteArray temporaryPattern(const QByteArray &target);

// Closes a temporary file that has not taken its name, and removes it if it
// has a name of its own.
void discard(TemporaryFile &file);

} // namespace SafeFile
