// Writing to an existing device, pipe or open descriptor, which must never
// be replaced by a regular file.
#pragma once

#include "safefile/safefile.h"

#include <QByteArray>
#include <QString>

namespace SafeFile {

// How the node at a path is written in place.
struct InPlaceNode {
    bool pipe = false;    // a named pipe: `pipeReader` says whether to wait for a reader
    bool regular = false; // a regular file reached through another process's descriptor: truncated, then flushed
    int descriptor = -1;  // one of this process's own open descriptors, written as it is
};

// Writes every byte to `node.descriptor` at its offset (after what a shell's
// >> left there), or else opens `name` as it is and writes every byte to
// it. On failure returns false and sets *error to the reason in plain words.
bool writeInPlace(const QByteArray &name, const QByteArray &bytes, InPlaceNode node, PipeReader pipeReader,
                  QString *error);

} // namespace SafeFile
