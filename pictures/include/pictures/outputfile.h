// Writing a whole file so that it can be trusted: either every byte is there
// or the old contents are, and no temporary file is ever left behind.
#pragma once

#include <QByteArray>
#include <QString>

namespace Pictures {

// What to do when the output is a named pipe that no program reads yet.
enum class PipeReader {
    Wait,   // wait for one, as a shell's redirection does (the command line)
    Refuse, // fail at once with a reason (the window, which must never hang)
};

// Writes `bytes` to `path`.
// - A regular file, or a name that does not exist yet, is written to a
//   temporary file in the same folder, flushed to the disk and checked, and
//   only then renamed over `path`: on any failure the old file stays byte
//   for byte and the temporary file is removed, also when SIGINT, SIGTERM or
//   SIGHUP ends the program during the write. A symbolic link keeps pointing
//   where it did, and the file it points to is the one replaced; a
//   replaced file keeps its permissions.
// - A character device (/dev/null, a terminal) or a named pipe, also when
//   reached as /dev/stdout, is written in place and never replaced.
// - A folder, a socket or a block device is refused.
// On failure returns false and sets *error to the reason in plain words.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error,
                         PipeReader pipeReader = PipeReader::Wait);

} // namespace Pictures
