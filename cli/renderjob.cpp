// Rendering the images of a command line and writing them.
#include "cli/renderjob.h"

#include "cli/framepool.h"
#include "cli/framerenderer.h"
#include "cli/worldmap.h"
#include "pictures/animation.h"
#include "pictures/encoding.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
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
    options.width = Pixels::ImageSize;
    options.height = Pixels::ImageSize;
    options.fps = line.fps;
    options.loopCount = line.loopCount;
    options.quality = line.quality;
    return options;
}

Pictures::FrameView frameView(const Pixels::Raster &image, const Pictures::AlphaPlane *alpha)
{
    return Pictures::FrameView{Pixels::ImageSize, Pixels::ImageSize, image.data(), alpha ? alpha->data() : nullptr};
}

// One picture as a file of the line's format: a still picture, or an
// animated file of this one frame.
QByteArray encodePicture(const CommandLine &line, const Pixels::Raster &image, const Pictures::AlphaPlane *alpha,
                         const ImageValues &values, QString *error)
{
    if (line.animation) {
        const std::unique_ptr<Pictures::AnimationEncoder> encoder =
            Pictures::makeAnimationEncoder(*line.animation, animationOptions(line));
        QByteArray bytes;
        if (encoder->addFrame(frameView(image, alpha)))
            bytes = encoder->finish();
        if (bytes.isEmpty())
            *error = encoder->errorString();
        return bytes;
    }
    Pictures::Encoding encoding;
    encoding.format = line.format;
    encoding.alpha = alpha;
    encoding.quality = line.quality.value_or(Pictures::JpegQuality);
    encoding.fastCompression = line.frames > 0 && line.frameOutput == FrameOutput::Stream;
    if (encoding.format == Pictures::ImageFormat::Png)
        encoding.texts = pngTexts(imageOptions(line.source, values, line.transparent));
    return Pictures::encodeImage(image, encoding, error);
}

// A frame (or the single image) as its thread leaves it for the writer.
struct MadeFrame {
    QString failure;                              // why it could not be made, said in full
    QByteArray bytes;                             // the picture's file
    std::unique_ptr<Pixels::Raster> image;        // one animated file's frame: its pixels
    std::unique_ptr<Pictures::AlphaPlane> alpha;  // and their opacity, with --transparent
    QByteArray textureBytes;                      // --save-texture's file
};

class Job
{
public:
    Job(const CommandLine &line, const ErrorSink &sink) : commandLine(line), reportError(sink) {}

    int run()
    {
        if (!loadTexture())
            return ExitFailure;
        const bool frames = commandLine.frames > 0;
        const int first = frames ? commandLine.firstFrame : 0;
        const int last = frames ? commandLine.lastFrame : 0;
        if (frames && commandLine.frameOutput == FrameOutput::Numbered)
            sequence.emplace();
        if (commandLine.frameOutput == FrameOutput::OneFile)
            animation = Pictures::makeAnimationEncoder(*commandLine.animation, animationOptions(commandLine));

        // Each thread its own renderer; a few frames in flight a thread
        const int workers = frameThreads(last - first + 1);
        const int window = 2 * workers;
        std::vector<std::unique_ptr<FrameRenderer>> renderers;
        for (int worker = 0; worker < workers; ++worker)
            renderers.push_back(std::make_unique<FrameRenderer>(*texture, worldMap ? &*worldMap : nullptr, frames));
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
    // Reads the texture or the world map, once for every image.
    bool loadTexture()
    {
        texture = std::make_unique<Pixels::Raster>(Pixels::TextureBackground);
        const bool map = !commandLine.source.worldMap.isEmpty();
        const QString &path = map ? commandLine.source.worldMap : commandLine.source.texture;
        if (path.isEmpty())
            return true;
        // A map is converted whole after the load, and the load counts that
        Pictures::PictureLimit limit;
        limit.use = map ? Pictures::PictureUse::WholePremultiplied : Pictures::PictureUse::TextureCorner;
        Pictures::PictureLoad load = Pictures::loadPicture(path, limit);
        if (!load.ok()) {
            reportError(QStringLiteral("cannot read the %1 '%2': %3")
                            .arg(map ? QStringLiteral("world map") : QStringLiteral("texture"), path, load.error));
            return false;
        }
        if (map)
            worldMap.emplace(std::move(load.picture));
        else
            Pictures::composeTexture(load.picture, Pixels::TextureBackground, *texture);
        return true;
    }

    ImageValues valuesOf(int index) const
    {
        if (commandLine.frames == 0)
            return commandLine.values;
        return frameValues(commandLine.values, commandLine.variations, index, commandLine.frames, commandLine.cycle);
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
                encoding.texts = pngTexts(textureOptions(commandLine.source, values));
            QString error;
            frame.textureBytes = Pictures::encodeImage(renderer.texture(), encoding, &error);
            if (frame.textureBytes.isEmpty()) {
                frame.failure = QStringLiteral("cannot encode the texture '%1': %2").arg(commandLine.saveTexture, error);
                return frame;
            }
        }

        // One animated file's frames are encoded in order by its writer
        if (animation) {
            frame.image = std::make_unique<Pixels::Raster>(renderer.image());
            if (const Pictures::AlphaPlane *alpha = renderer.coverage())
                frame.alpha = std::make_unique<Pictures::AlphaPlane>(*alpha);
            return frame;
        }
        QString error;
        frame.bytes = encodePicture(commandLine, renderer.image(), renderer.coverage(), values, &error);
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
            if (animation->addFrame(frameView(*done.image, done.alpha.get())))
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

    const CommandLine &commandLine;
    const ErrorSink &reportError;
    std::unique_ptr<Pixels::Raster> texture;
    std::optional<WorldMap> worldMap;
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
