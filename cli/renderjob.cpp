// Rendering the images of a command line and writing them.
#include "cli/renderjob.h"

#include "cli/frameoptions.h"
#include "cli/framepool.h"
#include "cli/framerenderer.h"
#include "cli/sunoptions.h"
#include "cli/worldmap.h"
#include "pictures/animation.h"
#include "pictures/encoding.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/passparameters.h"
#include "safefile/outputsequence.h"
#include "safefile/reasons.h"
#include "safefile/safefile.h"
#include "safefile/standardoutput.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace Cli {

namespace {

constexpr int ExitFailure = 1;

// The texts every PNG carries (only PNG has a place for them).
QList<std::pair<QString, QString>> pngTexts(const QStringList &options)
{
    return {{QStringLiteral("Software"), softwareText()},
            {QStringLiteral("Glomeron-Options"), shellQuoted(options)}};
}

Pictures::AnimationOptions animationOptions(const CommandLine &line)
{
    Pictures::AnimationOptions options;
    options.width = line.frame.width;
    options.height = line.frame.height;
    options.fps = line.fps;
    options.loopCount = line.loopCount;
    options.quality = line.quality;
    return options;
}

// One picture as a file of the line's format: a still picture, or an
// animated file of this one frame.
QByteArray encodePicture(const CommandLine &line, const FrameRenderer &renderer, const ImageValues &values,
                         QString *error)
{
    if (line.animation) {
        const std::unique_ptr<Pictures::AnimationEncoder> encoder =
            Pictures::makeAnimationEncoder(*line.animation, animationOptions(line));
        QByteArray bytes;
        if (encoder->addFrame(renderer.view()))
            bytes = encoder->finish();
        if (bytes.isEmpty())
            *error = encoder->errorString();
        return bytes;
    }
    Pictures::Encoding encoding;
    encoding.format = line.format;
    encoding.quality = line.quality.value_or(Pictures::JpegQuality);
    encoding.fastCompression = line.frames > 0 && line.frameOutput == FrameOutput::Stream;
    if (encoding.format == Pictures::ImageFormat::Png)
        encoding.texts = pngTexts(imageOptions(line.source, values, line.transparent)
                                  + (needsFramePass(line.frame) ? frameOptionTexts(line.frame) : QStringList()));
    return renderer.encode(encoding, error);
}

// A frame (or the single image) as its thread leaves it for the writer.
struct MadeFrame {
    QString failure;                              // why it could not be made, said in full
    QByteArray bytes;                             // the picture's file
    std::vector<std::int32_t> colors;             // one animated file's frame: its pixels
    std::vector<std::uint8_t> alpha;              // and their opacity, with --transparent
    QByteArray textureBytes;                      // --save-texture's file
};

class Job
{
public:
    Job(const CommandLine &line, const ErrorSink &sink) : commandLine(line), reportError(sink) {}

    int run()
    {
        if (!loadSources())
            return ExitFailure;
        const bool frames = commandLine.frames > 0;
        const int first = frames ? commandLine.firstFrame : 0;
        const int last = frames ? commandLine.lastFrame : 0;
        if (frames && commandLine.frameOutput == FrameOutput::Numbered)
            sequence.emplace();
        if (commandLine.frameOutput == FrameOutput::OneFile)
            animation = Pictures::makeAnimationEncoder(*commandLine.animation, animationOptions(commandLine));

        // Each thread its own renderer; a few frames in flight a thread. A
        // frame large enough to be drawn on every thread is drawn so, one
        // after another.
        const int workers = framed && Render::frameThreads(commandLine.frame) > 1
            ? 1
            : frameThreads(last - first + 1, commandLine.frame.threads);
        const int window = 2 * workers;
        std::vector<std::unique_ptr<FrameRenderer>> renderers;
        for (int worker = 0; worker < workers; ++worker)
            renderers.push_back(std::make_unique<FrameRenderer>(
                *texture, sizedTexture, worldMap ? &*worldMap : nullptr, nightMap ? &*nightMap : nullptr, frames,
                framed ? &commandLine.frame : nullptr));
        // The scene is set up here, so that the workers' passes only read it
        Render::setUpPassSphere();
        std::vector<MadeFrame> made(static_cast<std::size_t>(window));
        const auto make = [&](int worker, int index) {
            made[std::size_t(index % window)] = makeFrame(*renderers[std::size_t(worker)], index);
        };
        const auto take = [&](int index) { return writeFrame(made[std::size_t(index % window)], index); };
        bool written = runFrames(first, last, workers, window, make, take);

        // The last frames of a sequence take their names only now
        if (written && !sequenceWritten())
            written = false;
        if (sequence)
            sequence->finish();
        if (written && animation)
            written = writeAnimation();
        return written ? 0 : ExitFailure;
    }

private:
    // Reads the texture, or the world map and the night map, once for every
    // image.
    bool loadSources()
    {
        texture = std::make_unique<Pixels::Raster>(Pixels::TextureBackground);
        const int side = framed ? commandLine.frame.side() : Pixels::ImageSize;
        if (!commandLine.source.worldMap.isEmpty())
            return loadMaps(side);
        const QString &path = commandLine.source.texture;
        if (path.isEmpty())
            return true;
        // A texture is laid over the box of the image's size
        Pictures::PictureLoad load = Pictures::loadPicture(path, Pictures::textureLimit(side));
        if (!load.ok()) {
            reportError(QStringLiteral("cannot read the texture '%1': %2").arg(path, load.error));
            return false;
        }
        if (framed)
            sizedTexture = Pictures::composeTexture(load.picture, Pixels::TextureBackground, side);
        else
            Pictures::composeTexture(load.picture, Pixels::TextureBackground, *texture);
        return true;
    }

    // Reads the world map and the night map, if there is one, at the same
    // time: their decodes are most of the time of a small image. Each is
    // converted whole after the load, and the load counts that.
    bool loadMaps(int side)
    {
        const QString kinds[] = {QStringLiteral("world map"), QStringLiteral("night map")};
        QStringList paths{commandLine.source.worldMap};
        if (!commandLine.source.nightMap.isEmpty())
            paths << commandLine.source.nightMap;
        std::vector<Pictures::PictureLoad> loads = Pictures::loadPictures(paths, worldMapLimit(side));
        for (std::size_t index = 0; index < loads.size(); ++index) {
            if (!loads[index].ok()) {
                reportError(QStringLiteral("cannot read the %1 '%2': %3")
                                .arg(kinds[index], paths[qsizetype(index)], loads[index].error));
                return false;
            }
        }
        worldMap.emplace(std::move(loads[0].picture));
        if (loads.size() > 1)
            nightMap.emplace(std::move(loads[1].picture));
        return true;
    }

    ImageValues valuesOf(int index) const
    {
        if (commandLine.frames == 0)
            return commandLine.values;
        ImageValues values =
            frameValues(commandLine.values, commandLine.variations, index, commandLine.frames, commandLine.cycle);
        if (commandLine.sunTimes)
            values.sunTime = frameSunTime(*commandLine.sunTimes, index, commandLine.frames, commandLine.cycle);
        return values;
    }

    // The name image `index` is written to, and how to say which it is.
    QString nameOf(int index) const
    {
        return commandLine.frameOutput == FrameOutput::Numbered && commandLine.frames > 0
            ? frameName(commandLine.pattern, index)
            : commandLine.output;
    }
    QString describe(int index) const
    {
        if (commandLine.frames == 0)
            return QStringLiteral("'%1'").arg(commandLine.output);
        if (commandLine.frameOutput == FrameOutput::Numbered)
            return QStringLiteral("frame %1 '%2'").arg(index).arg(nameOf(index));
        if (commandLine.output == StandardOutputName)
            return QStringLiteral("frame %1 of standard output").arg(index);
        return QStringLiteral("frame %1 of '%2'").arg(index).arg(commandLine.output);
    }

    // Renders and encodes one frame on a worker's thread.
    MadeFrame makeFrame(FrameRenderer &renderer, int index) const
    {
        MadeFrame frame;
        const ImageValues values = valuesOf(index);
        try {
            renderer.render(values, commandLine.transparent);
        } catch (const std::exception &fault) {
            frame.failure = QStringLiteral("the render of %1 failed: %2")
                                .arg(describe(index), QString::fromLocal8Bit(fault.what()));
            return frame;
        }

        if (!commandLine.saveTexture.isEmpty()) {
            Pictures::Encoding encoding;
            encoding.format = commandLine.saveTextureFormat;
            if (encoding.format == Pictures::ImageFormat::Png)
                encoding.texts = pngTexts(textureOptions(commandLine.source, values) + textureSizeTexts());
            QString error;
            frame.textureBytes = renderer.encodeTexture(encoding, &error);
            if (frame.textureBytes.isEmpty()) {
                frame.failure = QStringLiteral("cannot encode the texture '%1': %2").arg(commandLine.saveTexture, error);
                return frame;
            }
        }

        // One animated file's frames are encoded in order by its writer
        if (animation) {
            const Pictures::FrameView view = renderer.view();
            const std::size_t pixels = std::size_t(view.width) * std::size_t(view.height);
            frame.colors.assign(view.colors, view.colors + pixels);
            if (view.alpha)
                frame.alpha.assign(view.alpha, view.alpha + pixels);
            return frame;
        }
        QString error;
        frame.bytes = encodePicture(commandLine, renderer, values, &error);
        if (frame.bytes.isEmpty())
            frame.failure = QStringLiteral("cannot encode %1: %2").arg(describe(index), error);
        return frame;
    }

    // Writes one frame on the calling thread, in order.
    bool writeFrame(MadeFrame &frame, int index)
    {
        const MadeFrame done = std::move(frame);
        if (!done.failure.isEmpty()) {
            // Frames before it that failed to be written are said first
            if (sequenceWritten())
                reportError(done.failure);
            return false;
        }
        if (animation) {
            const Pictures::FrameView view{commandLine.frame.width, commandLine.frame.height, done.colors.data(),
                                           done.alpha.empty() ? nullptr : done.alpha.data()};
            if (animation->addFrame(view))
                return true;
            reportError(QStringLiteral("cannot encode %1: %2").arg(describe(index), animation->errorString()));
            return false;
        }
        if (sequence) {
            if (sequence->add(nameOf(index), done.bytes))
                return true;
            reportWriteFailure();
            return false;
        }
        if (commandLine.frameOutput == FrameOutput::Stream && commandLine.frames > 0)
            return streamFrame(done.bytes, index);
        if (!done.textureBytes.isEmpty()
            && !writeFile(done.textureBytes, commandLine.saveTexture, QStringLiteral("the texture ")))
            return false;
        return writeFile(done.bytes, commandLine.output, QString());
    }

    // The next picture of a stream on standard output. A reader that stops
    // reading is said in one line that names the last frame it has whole.
    bool streamFrame(const QByteArray &bytes, int index)
    {
        const int failure = SafeFile::writeStandardOutput(bytes);
        if (failure == 0)
            return true;
        if (failure == EPIPE) {
            reportError(index > commandLine.firstFrame
                            ? QStringLiteral("the reader closed standard output after frame %1").arg(index - 1)
                            : QStringLiteral("the reader closed standard output before frame %1").arg(index));
        } else {
            reportError(standardOutputFailure(QStringLiteral("frame %1").arg(index), failure));
        }
        return false;
    }

    bool writeAnimation()
    {
        const QByteArray bytes = animation->finish();
        if (bytes.isEmpty()) {
            reportError(QStringLiteral("cannot encode '%1': %2").arg(commandLine.output, animation->errorString()));
            return false;
        }
        return writeFile(bytes, commandLine.output, QString());
    }

    // A whole file to its name or to standard output.
    bool writeFile(const QByteArray &bytes, const QString &name, const QString &what)
    {
        if (name == StandardOutputName) {
            if (const int failure = SafeFile::writeStandardOutput(bytes)) {
                reportError(standardOutputFailure(QStringLiteral("the image"), failure));
                return false;
            }
            return true;
        }
        QString error;
        if (!SafeFile::writeFileAtomically(name, bytes, &error)) {
            reportError(QStringLiteral("cannot write %1'%2': %3").arg(what, name, error));
            return false;
        }
        return true;
    }

    // Whether every frame handed to the sequence so far has been written;
    // if one has not, says so. A later frame's failure is reported only
    // after this, as the frames are written in order.
    bool sequenceWritten()
    {
        if (!sequence || sequence->finish())
            return true;
        reportWriteFailure();
        return false;
    }

    void reportWriteFailure()
    {
        const SafeFile::OutputSequence::Failure &failure = sequence->failure();
        reportError(QStringLiteral("cannot write %1: %2").arg(describe(failure.index), failure.error));
    }

    // The size that makes the texture box a map gives, when not 256 x 256.
    QStringList textureSizeTexts() const
    {
        Render::FrameOptions size;
        size.width = commandLine.frame.width;
        size.height = commandLine.frame.height;
        return framed ? frameOptionTexts(size) : QStringList();
    }

    const CommandLine &commandLine;
    const ErrorSink &reportError;
    // Whether the images are drawn by Render::renderFrame, and the S x S
    // box of a texture for it.
    const bool framed = needsFramePass(commandLine.frame);
    std::optional<Pixels::Picture> sizedTexture;
    std::unique_ptr<Pixels::Raster> texture;
    std::optional<WorldMap> worldMap;
    std::optional<WorldMap> nightMap;
    // The frames of a sequence, several written at once.
    std::optional<SafeFile::OutputSequence> sequence;
    // The frames of one animated file.
    std::unique_ptr<Pictures::AnimationEncoder> animation;
};

} // namespace

int renderJob(const CommandLine &commandLine, const ErrorSink &reportError)
{
    return Job(commandLine, reportError).run();
}

QString standardOutputFailure(const QString &what, int error)
{
    if (error == EPIPE || error == EBADF)
        return SafeFile::descriptorReason(STDOUT_FILENO, error);
    return QStringLiteral("cannot write %1 to standard output: %2").arg(what, SafeFile::systemWords(error));
}

} // namespace Cli
