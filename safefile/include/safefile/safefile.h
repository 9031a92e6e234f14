// Writing a whole file so that it can be trusted: either every byte is there
// or the old contents are, and no temporary file is ever left behind.
//
// What a write promises:
// - A regular file, or a name that does not exist yet, is never written in
//   place. The bytes go to a temporary file in the same folder (an unnamed
//   O_TMPFILE file where the file system has them, a hidden named one
//   otherwise), which takes the permissions, the access ACL and the user.*
//   attributes (and, for root, the owner) of the file it replaces, never
//   granting anyone more than that file did; setuid and setgid bits are
//   dropped. Every write, the flush to the disk and the close are checked,
//   since a full disk may show only at the flush. Only then does the file
//   take its name, by a rename that replaces the old file in one step, and
//   the folder is flushed so that the new name is on the disk. An unnamed
//   file has a hidden name of its own only between the link that names it
//   and that rename, as a link cannot replace a file.
// - Before that, the path is checked: a file the user may not write is not
//   replaced either ("the file is read-only"), a symbolic link keeps
//   pointing where it did and the file it points to is the one replaced,
//   and a loop of links is refused.
// - A character device (/dev/null, a terminal) or a named pipe is written
//   in place and never replaced by a regular file. A name of one of the
//   program's own descriptors (/dev/stdout, /dev/fd/N) is written through
//   that descriptor at its offset, whatever it is open on, as a shell's
//   redirection left it (after the old contents for >>); a closed one is
//   said to be closed. A reader that stops reading gives a reason, not
//   SIGPIPE, and a file size limit one, not SIGXFSZ.
// - A folder, a socket or a block device is refused.
// - On any failure the old file stays byte for byte and nothing is left
//   beside it. SIGINT, SIGTERM, SIGHUP and SIGQUIT that would end the
//   program during the write first remove the temporary file; one the
//   program handles itself is held until the write is done. The rename and
//   the naming of a temporary file are never cut in two by one of them.
// - A failure comes with its reason in plain words (reasons.h).
#pragma once

#include <QByteArray>
#include <QString>

namespace SafeFile {

// What to do when the output is a named pipe that no program reads yet.
enum class PipeReader {
    Wait,   // wait for one, as a shell's redirection does (the command line)
    Refuse, // fail at once with a reason (the window, which must never hang)
};

// Writes `bytes` to `path` as described above. On failure returns false and
// sets *error to the reason in plain words.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error,
                         PipeReader pipeReader = PipeReader::Wait);

} // namespace SafeFile
