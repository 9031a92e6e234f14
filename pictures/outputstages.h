// The steps of writeFileAtomically, for a writer of many files that runs the
// slow one (writing and flushing to the disk) for several files at once and
// the others in order. Private to the pictures library.
#pragma once

#include "pictures/outputfile.h"
#include "pictures/outputfiletesting.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

#include <sys/stat.h>

namespace Pictures::Testing {
// Set by setSequenceHook.
extern std::atomic<SequenceHook> sequenceHook;
} // namespace Pictures::Testing

namespace Pictures::Output {

// What a path names, and so how a file is written to it.
struct Destination {
    enum class Way {
        Replace, // a regular file, or none yet: through a temporary file
        InPlace, // a device, a pipe, or an open descriptor's link: never replaced
        Refuse,  // a folder, a socket, a disk, or a path that cannot be looked at
    };
    Way way = Way::Refuse;
    QByteArray name;      // the path as given, in the file system's encoding
    QByteArray target;    // Replace: the file made or replaced, links followed
    bool exists = false;  // whether `name` exists; `status` says what it is
    struct stat status {};
    bool pipe = false;    // InPlace: a named pipe
    bool regular = false; // InPlace: a regular file reached through a descriptor link
    QString refusal;      // Refuse: why, in plain words
};

// Looks at what is at `path` now.
Destination destinationOf(const QString &path);

// writeFileAtomically to a destination looked at before.
bool writeTo(const Destination &destination, const QByteArray &bytes, QString *error, PipeReader pipeReader);

// A replacement written to an unnamed temporary file and flushed to the
// disk, waiting for its name.
struct PreparedFile {
    int fd = -1;                     // -1 when nothing is waiting
    bool unnamedUnsupported = false; // the file system has no unnamed files: nothing was made
    QString error;                   // why it failed; nothing is left of it
};

// For a Replace destination: checks that the file may be replaced, makes an
// unnamed temporary file beside it with its permissions, writes every byte
// and flushes them. Touches no signal handling and no shared state, so that
// several may run at once on different threads.
PreparedFile prepareUnnamed(const Destination &destination, const QByteArray &bytes);

// Gives a prepared file its name, in one step no ending signal can cut, and
// closes it. The folder is not flushed (flushFolderOf).
bool commitPrepared(PreparedFile &prepared, const Destination &destination, QString *error);

// Drops a prepared file: it disappears with its descriptor.
void discardPrepared(PreparedFile &prepared);

// Flushes the folders the replaced files `targets` are in, once each, which
// puts their new names on the disk.
void flushFolders(const QList<QByteArray> &targets);

} // namespace Pictures::Output
