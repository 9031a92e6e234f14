// Writing to standard output with every failure seen: a full device, a
// closed descriptor, a reader gone. Each program words the failure itself.
#pragma once

#include <QByteArray>

namespace SafeFile {

// Writes every byte to file descriptor 1 at its offset (after what a
// shell's >> left there), resuming after a partial write or an
// interruption, and flushes a regular file to the disk. Returns 0, or the
// error number of the failure (EIO when the output takes no byte and gives
// no error). A reader that has gone gives EPIPE, never SIGPIPE, so the
// program can say where the stream stopped.
int writeStandardOutput(const QByteArray &bytes);

} // namespace SafeFile
