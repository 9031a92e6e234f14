// Rendering the images of a command line and writing them.
#include "cli/renderjob.h"

#include "cli/frameoptions.h"
#include "cli/worldmap.h"
#include "pictures/encoding.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/context.h"
#include "render/framepass.h"
#include "render/headlesshost.h"
#include "safefile/outputsequence.h"
#include "safefile/reasons.h"
#include "safefile/safefile.h"
#include "safefile/standardoutput.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <unistd.h>

namespace Cli {

namespace {

constexpr int ExitFailure = 1;

// Which pixels' rays meet the sphere: opaque there, transparent elsewhere.
// The projection is the one the pass just used, so each pixel's ray is the
// one it cast.
Pictures::AlphaPlane coverageOf(const ImageValues &values, Render::Context &context)
{
    Render::Projection projection;
    projection.lens = values.lens;
    projection.lensFactor = settingsFor(values).lensfactor;
    if (projection.lens)
        projection.zoom = Render::findzoom(projection.lensFactor);

    Pictures::AlphaPlane alpha;
    const auto setAlpha = [&alpha](int x, int y, bool hit) {
        alpha[std::size_t(y * Pixels::ImageSize + x)] = hit ? 255 : 0;
    };
    if (context.lenses().fromControls(projection)) {
        // The columns the pass traced (kept for a sequence, traced once more
        // by the fast path for a single image) say which rays missed
        for (int x = 0; x < Pixels::ImageSize; ++x) {
            const Render::PixelGeometry *column = context.geometry().column(projection, x);
            for (int y = 0; y < Pixels::ImageSize; ++y)
                setAlpha(x, y, column[y].texel != Render::MissedTexel);
        }
        return alpha;
    }
    Render::SurfaceHit hit;
    for (int y = 0; y < Pixels::ImageSize; ++y) {
        for (int x = 0; x < Pixels::ImageSize; ++x)
            setAlpha(x, y, Render::traceRay(float(x), float(y), projection, &hit));
    }
    return alpha;
}

// The texts every PNG carries (only PNG has a place for them).
QList<std::pair<QString, QString>> pngTexts(const QStringList &options)
{
    return {{QStringLiteral("Software"), softwareText()},
            {QStringLiteral("Glomeron-Options"), shellQuoted(options)}};
}

class Job
{
public:
    Job(const CommandLine &line, const ErrorSink &sink) : commandLine(line), reportError(sink) {}

    int run()
    {
        // Only the frames of a sequence draw a projection again
        context.keepTracedGeometry(commandLine.frames > 0);
        if (!loadTexture())
            return ExitFailure;
        if (commandLine.frames > 0)
            sequence.emplace();
        const int count = commandLine.frames > 0 ? commandLine.frames : 1;
        bool rendered = true;
        for (int index = 0; rendered && index < count; ++index) {
            const ImageValues values = commandLine.frames > 0
                ? frameValues(commandLine.values, commandLine.variations, index, count)
                : commandLine.values;
            rendered = renderImage(values, index);
        }
        // The last frames of a sequence take their names only now
        if (rendered && !sequenceWritten())
            rendered = false;
        if (sequence)
            sequence->finish();
        return rendered ? 0 : ExitFailure;
    }

private:
    // Reads the texture or the world map, once for every image.
    bool loadTexture()
    {
        host->lens = commandLine.values.lens;
        const bool map = !commandLine.source.worldMap.isEmpty();
        const QString &path = map ? commandLine.source.worldMap : commandLine.source.texture;
        if (path.isEmpty())
            return true;
        // A map is converted whole after the load, and the load counts that;
        // a texture is laid over the box of the image's size
        const int side = framed ? commandLine.frame.side() : Pixels::ImageSize;
        const Pictures::PictureLimit limit = map ? worldMapLimit(side) : Pictures::textureLimit(side);
        Pictures::PictureLoad load = Pictures::loadPicture(path, limit);
        if (!load.ok()) {
            reportError(QStringLiteral("cannot read the %1 '%2': %3")
                            .arg(map ? QStringLiteral("world map") : QStringLiteral("texture"), path, load.error));
            return false;
        }
        if (map)
            worldMap.emplace(std::move(load.picture));
        else if (framed)
            sizedBox = Pictures::composeTexture(load.picture, Pixels::TextureBackground, commandLine.frame.side());
        else
            Pictures::composeTexture(load.picture, Pixels::TextureBackground, host->textureBox);
        return true;
    }

    // The name image `index` is written to, and how to say which it is.
    QString nameOf(int index) const
    {
        return commandLine.frames > 0 ? frameName(commandLine.pattern, index) : commandLine.output;
    }
    QString describe(int index) const
    {
        return commandLine.frames > 0 ? QStringLiteral("frame %1 ").arg(index) : QString();
    }

    bool renderImage(const ImageValues &values, int index)
    {
        if (framed)
            return renderFrame(values, index);
        try {
            // Resample the map only when the view changes
            if (worldMap) {
                const Render::GlobeView view{values.viewLongitude, values.viewLatitude};
                if (view != textureView) {
                    host->textureBox = worldMap->texture(view, Pixels::TextureBackground);
                    textureView = view;
                }
                if (!commandLine.saveTexture.isEmpty() && !saveTexture(values))
                    return false;
            }

            Render::renderPass(settingsFor(values), *host, context);
            if (commandLine.transparent && !coverage)
                coverage = coverageOf(values, context);
        } catch (const std::exception &fault) {
            reportRenderFault(fault, index);
            return false;
        }

        Pictures::Encoding encoding;
        encoding.format = commandLine.format;
        encoding.alpha = coverage ? &*coverage : nullptr;
        if (encoding.format == Pictures::ImageFormat::Png)
            encoding.texts = pngTexts(imageOptions(commandLine.source, values, commandLine.transparent));
        return write(host->imageBox, encoding, nameOf(index), describe(index));
    }

    // Says why image `index` could not be drawn, once the frames before it
    // are written.
    void reportRenderFault(const std::exception &fault, int index)
    {
        if (!sequenceWritten())
            return;
        reportError(QStringLiteral("the render of %1'%2' failed: %3")
                        .arg(describe(index), nameOf(index), QString::fromLocal8Bit(fault.what())));
    }

    // An image of another size, antialiasing or background: the S x S
    // texture box, then the frame on the threads the options give.
    bool renderFrame(const ImageValues &values, int index)
    {
        const Render::FrameOptions &options = commandLine.frame;
        Render::Frame frame;
        try {
            if (worldMap) {
                const Render::GlobeView view{values.viewLongitude, values.viewLatitude};
                if (view != textureView) {
                    sizedBox = worldMap->texture(view, Pixels::TextureBackground, options.side(), options.threads);
                    textureView = view;
                }
                if (!commandLine.saveTexture.isEmpty() && !saveTexture(values))
                    return false;
            }
            if (!sizedBox)
                sizedBox = Pixels::Picture(options.side(), options.side(), Pixels::TextureBackground);
            frame = Render::renderFrame(settingsFor(values), values.lens, *sizedBox, options);
        } catch (const std::exception &fault) {
            reportRenderFault(fault, index);
            return false;
        }

        Pictures::Encoding encoding;
        encoding.format = commandLine.format;
        if (encoding.format == Pictures::ImageFormat::Png)
            encoding.texts = pngTexts(imageOptions(commandLine.source, values, commandLine.transparent)
                                      + frameOptionTexts(options));
        QString error;
        return write(Pictures::encodeImage(frame.image, frame.alpha, encoding, &error), error, nameOf(index),
                     describe(index));
    }

    bool saveTexture(const ImageValues &values)
    {
        Pictures::Encoding encoding;
        encoding.format = commandLine.saveTextureFormat;
        if (encoding.format == Pictures::ImageFormat::Png)
            encoding.texts = pngTexts(textureOptions(commandLine.source, values) + textureSizeTexts());
        QString error;
        const QByteArray bytes = sizedBox ? Pictures::encodeImage(*sizedBox, {}, encoding, &error)
                                          : Pictures::encodeImage(host->textureBox, encoding, &error);
        return write(bytes, error, commandLine.saveTexture, QStringLiteral("the texture "));
    }

    // The size that makes the texture box a map gives, when not 256 x 256.
    QStringList textureSizeTexts() const
    {
        Render::FrameOptions size;
        size.width = commandLine.frame.width;
        size.height = commandLine.frame.height;
        return framed ? frameOptionTexts(size) : QStringList();
    }

    bool write(const Pixels::Raster &image, const Pictures::Encoding &encoding, const QString &name,
               const QString &what)
    {
        QString error;
        const QByteArray bytes = Pictures::encodeImage(image, encoding, &error);
        return write(bytes, error, name, what);
    }

    bool write(const QByteArray &bytes, const QString &error, const QString &name, const QString &what)
    {
        if (bytes.isEmpty()) {
            if (!sequenceWritten())
                return false;
            reportError(QStringLiteral("cannot encode %1'%2': %3").arg(what, name, error));
            return false;
        }
        // A sequence's frames (and only they: a sequence saves no texture)
        if (sequence) {
            if (!sequence->add(name, bytes)) {
                reportWriteFailure();
                return false;
            }
            return true;
        }
        if (name == StandardOutputName) {
            if (const int failure = SafeFile::writeStandardOutput(bytes)) {
                reportError(standardOutputFailure(QStringLiteral("the image"), failure));
                return false;
            }
            return true;
        }
        if (QString failure; !SafeFile::writeFileAtomically(name, bytes, &failure)) {
            reportError(QStringLiteral("cannot write %1'%2': %3").arg(what, name, failure));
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
        reportError(QStringLiteral("cannot write %1'%2': %3")
                        .arg(describe(failure.index), nameOf(failure.index), failure.error));
    }

    const CommandLine &commandLine;
    const ErrorSink &reportError;
    // Whether the images are drawn by Render::renderFrame, and its texture box.
    const bool framed = needsFramePass(commandLine.frame);
    std::optional<Pixels::Picture> sizedBox;
    std::unique_ptr<Render::HeadlessHost> host = std::make_unique<Render::HeadlessHost>();
    // What the passes of the frames keep between them.
    Render::Context context;
    std::optional<WorldMap> worldMap;
    std::optional<Render::GlobeView> textureView;
    std::optional<Pictures::AlphaPlane> coverage;
    // The frames of a sequence, several written at once.
    std::optional<SafeFile::OutputSequence> sequence;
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
