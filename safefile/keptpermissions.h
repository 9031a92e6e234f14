// What a replacement keeps of the file it replaces, so that it grants
// nobody more than that file did.
#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace SafeFile {

// Gives the new file open as `fd` what the old file `target` (whose status
// is `existing`) had: its owner, where this process may set it, and its
// group, where this process belongs to it; its permission bits without
// setuid and setgid; its access ACL; and its user.* extended attributes,
// which a copy of a file keeps (security.* ones, such as file capabilities,
// are not carried over). An ACL inherited from the folder's default ACL is
// removed when the old file had none. What cannot be kept falls back to
// less: without its ACL the file's group bits are the owning group's own
// rights, not the ACL's mask; in another group than the old file's, the
// group has none.
void keepPermissions(int fd, const QByteArray &target, const struct stat &existing);

} // namespace SafeFile
