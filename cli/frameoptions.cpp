// Reading --size, --antialias, --background and --threads.
#include "cli/frameoptions.h"

#include "cli/imagevalues.h"
#include "cli/optionvalues.h"

#include <QRegularExpression>

#include <optional>

#include <sched.h>

namespace Cli {

// Shown with every refusal of --size, whatever the reason.
const QString SizeAllowed =
    QStringLiteral("N or WxH, each side a whole number of pixels from %1 to %2 (e.g. 1024, 1920x1080)")
        .arg(Render::SmallestSide)
        .arg(Render::LargestSide);
const QString AntialiasAllowed = QStringLiteral("a whole number from 1 to %1").arg(Render::MostRaysAcross);
const QString ThreadsAllowed = QStringLiteral("a whole number from 1 to 1024");

namespace {

// One side: plain decimal digits within the sides allowed.
std::optional<int> parseSide(const QString &text, Refusal *refusal)
{
    // With no decimals, a side is a whole number within the allowed pixel range.
    return parseSlider(text, 0, Render::SmallestSide, Render::LargestSide, refusal);
}

QString readSize(const QString &value, Render::FrameOptions *options)
{
    // N, or WxH with nothing around the x
    static const QRegularExpression shape(QStringLiteral("^([0-9]+)(?:[xX]([0-9]+))?$"));
    const QRegularExpressionMatch match = shape.match(value);
    // Holds the reason for a failed match. A failing `parseSide` is given this same Refusal to
    // fill.
    Refusal refusal{QStringLiteral("not of the form N or WxH")};
    if (!match.hasMatch())
        return refusalMessage(QStringLiteral("size"), value, refusal, SizeAllowed);
    // A single number makes a square: "512" gives 512x512, while "1920x1080" gives width 1920 and
    // height 1080.
    const QString heightText = match.captured(2).isEmpty() ? match.captured(1) : match.captured(2);
    const std::optional<int> width = parseSide(match.captured(1), &refusal);
    // The height is parsed only if the width passed, so the refusal carries the first bad side's
    // reason.
    const std::optional<int> height = width ? parseSide(heightText, &refusal) : std::nullopt;
    if (!width || !height)
        return refusalMessage(QStringLiteral("size"), value, refusal, SizeAllowed);
    options->width = *width;
    options->height = *height;
    return QString();
}

} // namespace

int availableThreads()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // Counts the cores that this process may run on. If the query fails the count is 1, and `max`
    // turns a count of zero into 1.
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

QString readFrameOptions(const QCommandLineParser &parser, bool transparent, Render::FrameOptions *options)
{
    // Set before any check, so it holds even when a later option is refused.
    options->transparent = transparent;
    if (parser.isSet(QStringLiteral("size"))) {
        if (QString problem = readSize(parser.value(QStringLiteral("size")), options); !problem.isEmpty())
            return problem;
    }
    if (parser.isSet(QStringLiteral("antialias"))) {
        Refusal refusal;
        const QString value = parser.value(QStringLiteral("antialias"));
        const std::optional<int> k = parseSlider(value, 0, 1, Render::MostRaysAcross, &refusal);
        if (!k)
            return refusalMessage(QStringLiteral("antialias"), value, refusal, AntialiasAllowed);
        options->antialias = *k;
    }
    if (parser.isSet(QStringLiteral("background"))) {
        // Refused before the colour is read, so a bad colour here still reports the clash.
        if (transparent)
            return QStringLiteral("--background cannot be given with --transparent: the rays that miss are transparent");
        Refusal refusal;
        const QString value = parser.value(QStringLiteral("background"));
        const std::optional<std::int32_t> color = parseColor(value, &refusal);
        if (!color)
            return refusalMessage(QStringLiteral("background"), value, refusal, ColorAllowed);
        options->background = *color;
    }
    // The available core count is the default. An explicit --threads from 1 to 1024 replaces it,
    // even when it is above that count.
    options->threads = availableThreads();
    if (parser.isSet(QStringLiteral("threads"))) {
        Refusal refusal;
        const QString value = parser.value(QStringLiteral("threads"));
        const std::optional<int> threads = parseSlider(value, 0, 1, 1024, &refusal);
        if (!threads)
            return refusalMessage(QStringLiteral("threads"), value, refusal, ThreadsAllowed);
        options->threads = *threads;
    }
    return QString();
}

bool needsFramePass(const Render::FrameOptions &options)
{
    // 256x256, antialias 1 and background 0 are the values that need no frame pass; threads and
    // transparency do not count.
    return options.width != 256 || options.height != 256 || options.antialias != 1 || options.background != 0;
}

QStringList frameOptionTexts(const Render::FrameOptions &options)
{
    QStringList texts;
    // Uses the same tests as `needsFramePass`, so only options that differ from those values are
    // written. For example, 300x300 gives "--size 300" and 640x480 gives "--size 640x480".
    if (options.width != 256 || options.height != 256) {
        texts << QStringLiteral("--size")
              << (options.width == options.height ? QString::number(options.width)
                                                  : QStringLiteral("%1x%2").arg(options.width).arg(options.height));
    }
    if (options.antialias != 1)
        texts << QStringLiteral("--antialias") << QString::number(options.antialias);
    if (options.background != 0)
        texts << QStringLiteral("--background") << colorText(options.background);
    return texts;
}

} // namespace Cli
