// The command line of glomeron-render: options that take exactly the values
// the window's controls can hold, a world map and its view, the output's
// format, sequences of frames, and the Sun's light and night side.
#pragma once

#include "cli/imagevalues.h"
#include "cli/outputname.h"
#include "cli/suntime.h"
#include "pictures/encoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cli {

enum class Action { Render, Help, Version, UsageError };

// The name that stands for standard output.
inline const QString StandardOutputName = QStringLiteral("-");

struct CommandLine {
    Action action = Action::Render;
    QString message;                // the usage error, naming the option and the value

    TextureSource source;           // neither: the texture box shows its background
    QString saveTexture;            // where to write the texture a world map gives; empty: nowhere
    Pictures::ImageFormat saveTextureFormat = Pictures::ImageFormat::Bitmap;

    QString output;                 // "-" is standard output; with frames, a pattern
    Pictures::ImageFormat format = Pictures::ImageFormat::Bitmap;
    bool transparent = false;       // PNG only: rays that miss are transparent

    ImageValues values;             // the values of the image, or of every frame before --vary
    int frames = 0;                 // 0: a single image
    FramePattern pattern;           // with frames: how each is named
    QList<Variation> variations;    // with frames: what changes across them
    std::optional<SunTimeSpan> sunTimes; // with frames: the Sun's time at the first and the last
};

// Reads the arguments that follow the program name.
CommandLine parseCommandLine(const QStringList &arguments);

// What --help prints.
QString usageText();

// What --version prints: one line.
QString versionText();

// The program and its version, as PNG files name their maker.
QString softwareText();

} // namespace Cli
