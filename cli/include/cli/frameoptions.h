// The options that choose the image's size, its rays a pixel, the colour of
// the rays that miss and the threads: --size, --antialias, --background and
// --threads.
#pragma once

#include "render/framepass.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Cli {

// What they allow, for messages and --help.
extern const QString SizeAllowed;
extern const QString AntialiasAllowed;
extern const QString ThreadsAllowed;

// The largest image and texture box, at 12 bytes a pixel, a run may hold.
constexpr std::int64_t FrameMemoryBudget = std::int64_t(1) << 30;

// The image and the texture box of the largest size fit the budget, so no
// size the options allow is refused for memory.
static_assert(std::int64_t(12) * Render::LargestSide * Render::LargestSide <= FrameMemoryBudget);

// The cores this process may run on (its CPU affinity), at least 1.
int availableThreads();

// Reads the four options into *options (threads: availableThreads() unless
// given). Returns the usage error, or an empty text.
QString readFrameOptions(const QCommandLineParser &parser, bool transparent, Render::FrameOptions *options);

// Whether an image of these options is drawn by Render::renderFrame rather
// than the window's pass: any size but 256 x 256, antialiasing or a
// background other than black. The threads never change a byte.
bool needsFramePass(const Render::FrameOptions &options);

// The options that make these, for Glomeron-Options: those not at their
// defaults (--size 256, --antialias 1, --background 000000), --threads never.
QStringList frameOptionTexts(const Render::FrameOptions &options);

} // namespace Cli
