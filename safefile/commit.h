// Giving a written temporary file its final name, and putting the name on
// the disk.
#pragma once

#include "temporaryfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace SafeFile {

// Gives the written and flushed `file` the name `target` (which `exists`
// or not), replacing the old file in one step that no ending signal can
// cut, and closes it. On failure removes the temporary file, returns false
// and sets *error to the reason in plain words; either way nothing is left
// to discard. The folder is not flushed (flushFolders).
bool commit(TemporaryFile &file, const QByteArray &target, bool exists, QString *error);

// Flushes the folders the files `targets` are in, once each, which puts
// their new names on the disk. Some file systems cannot, which loses
// nothing that was written.
void flushFolders(const QList<QByteArray> &targets);

} // namespace SafeFile
