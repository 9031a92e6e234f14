// Writing every byte to a file descriptor: the one loop that every writer of
// this library (a temporary file, a device or pipe, standard output) uses.
#pragma once

#include <QByteArray>

namespace SafeFile {

// Writes every byte, resuming after a partial write or an interruption;
// returns 0 or the error number (EIO when the descriptor takes no byte and
// gives no error). A reader that has gone and a file size limit end no
// program: the write gives EPIPE or EFBIG, and the SIGPIPE or SIGXFSZ that
// the kernel raises with it is taken back, whatever the program's handling
// of those signals.
int writeAll(int fd, const char *data, qsizetype size);

// As writeAll, then flushes the file to the disk when the descriptor is a
// regular file's: a full disk may show only then. For a descriptor that
// stays open, written at its offset: standard output, /dev/fd/N.
int writeAllAndFlush(int fd, const QByteArray &bytes);

} // namespace SafeFile
