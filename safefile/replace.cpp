// Replacing a regular file, whole and for a sequence in two steps, on the
// same write-and-flush and the same commit.
#include "replace.h"

#include "endingsignals.h"

namespace SafeFile {

bool replaceFile(const QByteArray &target, const QByteArray &bytes, const struct stat *existing, QString *error)
{
    const CleanupOnSignal cleanup;
    TemporaryFile file;
    if (!writeTemporary(&file, target, existing, bytes, TemporaryKinds::UnnamedOrNamed, error))
        return false;
    if (!commit(file, target, existing != nullptr, error))
        return false;
    flushFolders({target});
    return true;
}

PreparedFile prepareUnnamed(const QByteArray &target, const struct stat *existing, const QByteArray &bytes)
{
    PreparedFile prepared;
    if (writeTemporary(&prepared.file, target, existing, bytes, TemporaryKinds::UnnamedOnly, &prepared.error))
        prepared.unnamedUnsupported = prepared.file.fd < 0;
    return prepared;
}

} // namespace SafeFile
