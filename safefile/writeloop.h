// Writing every byte to a file descriptor: the one loop that every writer of
// this library (a temporary file, a device or pipe, standard output) uses.
#pragma once

#include <QByteArray>

namespace SafeFile {

// Writes every byte, resuming after a partial write or an interruption;
// returns 0 or the error number (EIO when the descriptor takes no byte and
// gives no error).
int writeAll(int fd, const char *data, qsizetype size);

// As writeAll, but a reader that has gone away gives EPIPE instead of
// ending the program with SIGPIPE.
int writeAllToPipe(int fd, const QByteArray &bytes);

} // namespace SafeFile
