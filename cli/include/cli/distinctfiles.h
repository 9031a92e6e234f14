// The files of a command line that must be different files: what is
// written must never replace what is read, nor one output another.
#pragma once

#include "cli/commandline.h"

#include <QString>

namespace Cli {

// Why two names of `commandLine` that must differ lead to one file, or an
// empty string. An output (OUTPUT, --save-texture, each frame of a
// sequence) must not be a picture read (--texture, --world-map, --night-map), nor
// --save-texture OUTPUT. Names are one file when they are one on the disk
// (the same device and inode), whatever links or other names lead there;
// standard output counts as the file it is open on. Names of files not
// there yet are one when they lead to the same place in the same folder.
QString sameFileProblem(const CommandLine &commandLine);

} // namespace Cli
