// The options of glomeron-render's output: the format, where the frames of
// a sequence go (numbered files, one animated file, a stream), the
// animation's timing and quality, a loop of frames and a range of them.
#pragma once

#include "cli/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

namespace Cli {

// The options read here, for the parser: those that take a value and
// --cycle.
void addOutputOptions(QList<QCommandLineOption> *options);

// Reads OUTPUT, --format and, with --frames, how the frames are written:
// a name with a number field gives numbered files, a GIF or WebP name
// without a % one animated file, "-" a stream of still pictures (or one
// animated file for --format gif or webp). Sets the line's format,
// animation, frame output and pattern; returns the usage error, or an empty
// string.
QString readOutput(const QCommandLineParser &parser, CommandLine *line);

// Reads --transparent, --quality, --fps, --loop, --cycle and --frame-range
// once readOutput has read the output, checking that each goes with it;
// returns the usage error, or an empty string.
QString readOutputOptions(const QCommandLineParser &parser, CommandLine *line);

} // namespace Cli
