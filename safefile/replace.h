// Replacing (or creating) a regular file through a temporary file: at once
// for a single file, or in two steps for a sequence, which prepares several
// files at once on threads and gives them their names in order.
#pragma once

#include "commit.h"
#include "temporaryfile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace SafeFile {

// Writes `bytes` through a temporary file in the folder of `target` and
// renames it over `target`, with the ending signals' clean-up installed;
// `existing` is the status of the file replaced, or null for a new one.
bool replaceFile(const QByteArray &target, const QByteArray &bytes, const struct stat *existing, QString *error);

// A replacement written to an unnamed temporary file and flushed to the
// disk, waiting for its name.
struct PreparedFile {
    TemporaryFile file;              // file.fd -1 when nothing is waiting
    bool unnamedUnsupported = false; // the file system has no unnamed files: nothing was made
    QString error;                   // why it failed; nothing is left of it
};

// The first step for a sequence: writeTemporary with unnamed files only,
// which touches no signal handling and no shared state, so that several
// may run at once on different threads.
PreparedFile prepareUnnamed(const QByteArray &target, const struct stat *existing, const QByteArray &bytes);

// The second step is commit() on the thread that adds the files: the file
// has a name of its own only inside commit's held step, so no handler is
// needed to remove it. Once the files have their names, flushFolders puts
// the names on the disk. A file that is not to take its name is dropped
// with discard(), and disappears with its descriptor.

} // namespace SafeFile
