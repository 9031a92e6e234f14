// glomeron-render: the window's image without a window. Reads the slider
// positions from the command line, renders with the same pass as the window
// on the headless host, and writes the image atomically.
#include "cli/commandline.h"

#include "pictures/reading.h"
#include "pictures/reasons.h"
#include "pictures/texture.h"
#include "pictures/writing.h"
#include "render/headlesshost.h"

#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// One line whatever the file names in it hold
void printError(const QString &message)
{
    std::fprintf(stderr, "glomeron-render: %s\n", qPrintable(Pictures::escapeControlCharacters(message)));
}

int run(const Cli::CommandLine &commandLine)
{
    auto host = std::make_unique<Render::HeadlessHost>();
    host->lens = commandLine.lens;

    // Lay the texture over the texture box's background
    if (!commandLine.texture.isEmpty()) {
        const Pictures::PictureLoad load = Pictures::loadPicture(commandLine.texture);
        if (!load.ok()) {
            printError(QStringLiteral("cannot read the texture '%1': %2").arg(commandLine.texture, load.error));
            return ExitFailure;
        }
        host->textureBox = Pictures::composeTexture(load.picture, Pixels::TextureBackground);
    }

    Render::renderPass(commandLine.settings, *host);

    // Write PNG for a .png name, a 24-bit bitmap for any other
    QString error;
    const bool png = commandLine.output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    const Pictures::ImageFormat format = png ? Pictures::ImageFormat::Png : Pictures::ImageFormat::Bitmap;
    if (!Pictures::saveImage(host->imageBox, commandLine.output, format, &error)) {
        printError(QStringLiteral("cannot write '%1': %2").arg(commandLine.output, error));
        return ExitFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    const Cli::CommandLine commandLine = Cli::parseCommandLine(arguments);
    switch (commandLine.action) {
    case Cli::Action::Help:
        std::fputs(qPrintable(Cli::usageText()), stdout);
        return 0;
    case Cli::Action::Version:
        std::printf("glomeron-render %s\n", GLOMERON_VERSION);
        return 0;
    case Cli::Action::UsageError:
        printError(commandLine.message);
        std::fprintf(stderr, "Try 'glomeron-render --help' for the options and the values they take.\n");
        return ExitUsage;
    case Cli::Action::Render:
        break;
    }

    // A kernel fault would be a defect: report it instead of aborting
    try {
        return run(commandLine);
    } catch (const std::exception &fault) {
        printError(QStringLiteral("the render failed: %1").arg(QString::fromLatin1(fault.what())));
        return ExitFailure;
    }
}
