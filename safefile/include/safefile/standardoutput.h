// Writing to standard output with every failure seen: a full device, a
// closed descriptor, a reader gone. Each program words the failure itself.
#pragma once

#include <QByteArray>

namespace SafeFile {

// Writes every byte to file descriptor 1, resuming after a partial write or
// an interruption. Returns 0, or the error number of the failure (EIO when
// the output takes no byte and gives no error). SIGPIPE keeps its effect:
// a program whose reader has gone ends as a pipeline expects.
int writeStandardOutput(const QByteArray &bytes);

} // namespace SafeFile
