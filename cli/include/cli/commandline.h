// The command line of glomeron-render: options that take exactly the values
// the window's controls can hold, a world map and its view, the output's
// format, sequences of frames, and the Sun's light and night side.
#pragma once

#include "cli/imagevalues.h"
#include "render/framepass.h"
#include "cli/outputname.h"
#include "pictures/animation.h"
#include "cli/suntime.h"
#include "pictures/encoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Cli {

enum class Action { Render, Help, Version, UsageError };

// Where the frames of a sequence go.
enum class FrameOutput {
    Numbered, // a file each, named by OUTPUT's number field
    OneFile,  // every frame in one animated GIF or WebP file, or on standard output
    Stream,   // still pictures one after another on standard output
};

// The name that stands for standard output.
inline const QString StandardOutputName = QStringLiteral("-");

struct CommandLine {
    Action action = Action::Render;
    QString message;                // the usage error, naming the option and the value

    TextureSource source;           // neither: the texture box shows its background
    QString saveTexture;            // where to write the texture a world map gives; empty: nowhere
    Pictures::ImageFormat saveTextureFormat = Pictures::ImageFormat::Bitmap;

    QString output;                 // "-" is standard output; with numbered frames, a pattern
    Pictures::ImageFormat format = Pictures::ImageFormat::Bitmap;
    // GIF or WebP: every picture is an animated file (one frame for a single
    // image or a numbered frame), and `format` is not used
    std::optional<Pictures::AnimationFormat> animation;
    bool transparent = false;       // PNG, GIF and WebP: rays that miss are transparent
    std::optional<int> quality;     // JPEG (95 without it) or lossy WebP, 0 ... 100
    int fps = 25;                   // GIF and WebP: frames a second, 1 ... 100
    int loopCount = 0;              // GIF and WebP: times played, 0 for ever

    ImageValues values;             // the values of the image, or of every frame before --vary
    int frames = 0;                 // 0: a single image
    FrameOutput frameOutput = FrameOutput::Numbered;
    FramePattern pattern;           // with numbered frames: how each is named
    QList<Variation> variations;    // with frames: what changes across them
    bool cycle = false;             // the frames are a loop: the last one a step short of TO
    int firstFrame = 0;             // with frames: the ones rendered, first ... last;
    int lastFrame = -1;             // the whole sequence unless --frame-range says

    Render::FrameOptions frame;     // the size, rays a pixel, background and threads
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
