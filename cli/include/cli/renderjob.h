// What glomeron-render does once its command line is read: make the
// texture, render every image, write each one.
#pragma once

#include "cli/commandline.h"

#include <functional>

namespace Cli {

// Where messages go: one line each, without the program's name.
using ErrorSink = std::function<void(const QString &)>;

// Renders and writes what the command line asks for. Returns the exit
// status: 0 when everything is written, 1 when a file cannot be read or
// written or a render fails, after telling `reportError` why. A sequence
// stops at the frame that fails.
int renderJob(const CommandLine &commandLine, const ErrorSink &reportError);

// The line that says why `what` ("the image", "the help") could not be
// written to standard output, from the error number of the write. A reader
// that stopped reading, or an output closed or open only for reading, is
// said as what happened.
QString standardOutputFailure(const QString &what, int error);

} // namespace Cli
