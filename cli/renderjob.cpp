// Rendering the images of a command line and writing them.
#include "cli/renderjob.h"

#include "cli/sunoptions.h"
#include "cli/worldmap.h"
#include "pictures/encoding.h"
#include "pictures/reading.h"
#include "pictures/texture.h"
#include "render/context.h"
#include "render/headlesshost.h"
#include "render/nightside.h"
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

// The projection a pass casts its rays with for these values.
Render::Projection projectionOf(const ImageValues &values)
{
    Render::Projection projection;
    projection.lens = values.lens;
    projection.lensFactor = settingsFor(values).lensfactor;
    if (projection.lens)
        projection.zoom = Render::findzoom(projection.lensFactor);
    return projection;
}

// Which pixels' rays meet the sphere: opaque there, transparent elsewhere.
// The projection is the one the pass just used, so each pixel's ray is the
// one it cast.
Pictures::AlphaPlane coverageOf(const ImageValues &values, Render::Context &context)
{
    const Render::Projection projection = projectionOf(values);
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
        if (!loadTexture() || !loadNightMap())
            return ExitFailure;
        if (commandLine.frames > 0)
            sequence.emplace();
        const int count = commandLine.frames > 0 ? commandLine.frames : 1;
        bool rendered = true;
        for (int index = 0; rendered && index < count; ++index) {
            ImageValues values = commandLine.frames > 0
                ? frameValues(commandLine.values, commandLine.variations, index, count)
                : commandLine.values;
            if (commandLine.sunTimes)
                values.sunTime = frameSunTime(*commandLine.sunTimes, index, count, false);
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
            Pictures::composeTexture(load.picture, Pixels::TextureBackground, host->textureBox);
        return true;
    }

    // Reads the night map, within the same limit as a world map.
    bool loadNightMap()
    {
        const QString &path = commandLine.source.nightMap;
        if (path.isEmpty())
            return true;
        Pictures::PictureLimit limit;
        limit.use = Pictures::PictureUse::WholePremultiplied;
        Pictures::PictureLoad load = Pictures::loadPicture(path, limit);
        if (!load.ok()) {
            reportError(QStringLiteral("cannot read the night map '%1': %2").arg(path, load.error));
            return false;
        }
        nightMap.emplace(std::move(load.picture));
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
        try {
            // Resample the map only when the view changes
            if (worldMap) {
                const Render::GlobeView view{values.viewLongitude, values.viewLatitude};
                if (view != textureView) {
                    host->textureBox = worldMap->texture(view, Pixels::TextureBackground);
                    // Where the night map is not opaque it lends no light
                    if (nightMap)
                        nightBox = nightMap->texture(view, 0);
                    textureView = view;
                }
                if (!commandLine.saveTexture.isEmpty() && !saveTexture(values))
                    return false;
            }

            const Render::Settings settings = imageSettings(values);
            Render::renderPass(settings, *host, context);
            if (nightMap)
                Render::layNightSide(settings, projectionOf(values), context, nightBox, host->imageBox);
            if (commandLine.transparent && !coverage)
                coverage = coverageOf(values, context);
        } catch (const std::exception &fault) {
            if (!sequenceWritten())
                return false;
            reportError(QStringLiteral("the render of %1'%2' failed: %3")
                            .arg(describe(index), nameOf(index), QString::fromLocal8Bit(fault.what())));
            return false;
        }

        Pictures::Encoding encoding;
        encoding.format = commandLine.format;
        encoding.alpha = coverage ? &*coverage : nullptr;
        if (encoding.format == Pictures::ImageFormat::Png)
            encoding.texts = pngTexts(imageOptions(commandLine.source, values, commandLine.transparent));
        return write(host->imageBox, encoding, nameOf(index), describe(index));
    }

    bool saveTexture(const ImageValues &values)
    {
        Pictures::Encoding encoding;
        encoding.format = commandLine.saveTextureFormat;
        if (encoding.format == Pictures::ImageFormat::Png)
            encoding.texts = pngTexts(textureOptions(commandLine.source, values));
        return write(host->textureBox, encoding, commandLine.saveTexture, QStringLiteral("the texture "));
    }

    bool write(const Pixels::Raster &image, const Pictures::Encoding &encoding, const QString &name,
               const QString &what)
    {
        QString error;
        const QByteArray bytes = Pictures::encodeImage(image, encoding, &error);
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
        reportError(QStringLiteral("cannot write %1'%2': %3")
                        .arg(describe(failure.index), nameOf(failure.index), failure.error));
    }

    const CommandLine &commandLine;
    const ErrorSink &reportError;
    std::unique_ptr<Render::HeadlessHost> host = std::make_unique<Render::HeadlessHost>();
    // What the passes of the frames keep between them.
    Render::Context context;
    std::optional<WorldMap> worldMap;
    std::optional<WorldMap> nightMap;
    // The night map resampled for the view of textureView, as the texture box is.
    Pixels::Raster nightBox;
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
