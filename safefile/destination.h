// What a path names, and so how a file is written to it: replaced through a
// temporary file, written in place, or refused.
#pragma once

#include "inplace.h"
#include "safefile/safefile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace SafeFile {

struct Destination {
    enum class Way {
        Replace, // a regular file, or none yet: through a temporary file
        InPlace, // a device, a pipe, or an open descriptor's link: never replaced
        Refuse,  // a folder, a socket, a disk, or a path that cannot be looked at
    };
    Way way = Way::Refuse;
    QByteArray name;     // the path as given, in the file system's encoding
    QByteArray target;   // Replace: the file made or replaced, links followed
    bool exists = false; // whether `name` exists; `status` says what it is
    struct stat status {};
    InPlaceNode node;    // InPlace: what kind of node
    QString refusal;     // Refuse: why, in plain words

    // Replace: the status of the file replaced, or null for a new one.
    const struct stat *existing() const { return exists ? &status : nullptr; }
};

// Looks at what is at `path` now.
Destination destinationOf(const QString &path);

} // namespace SafeFile
