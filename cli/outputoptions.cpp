// Reading and checking the options of glomeron-render's output.
#include "outputoptions.h"

#include "cli/optionvalues.h"

#include <array>

namespace Cli {

namespace {

// Options that take a value.
const std::array<const char *, 4> ValueOptions = {"fps", "loop", "quality", "frame-range"};

const QString FormatAllowed = QStringLiteral("bmp, png, jpg, jpeg, gif or webp");
const QString FieldAllowed = QStringLiteral(
    "exactly one number field, %d or %0Nd with N from 1 to 9, such as globe-%03d.png (%% is a percent sign); "
    "or a .gif or .webp name without %, for one animated file");
const QString FpsAllowed = QStringLiteral("a whole number of frames a second from 1 to 100");
const QString LoopAllowed = QStringLiteral("a whole number of times from 0 to 65535; 0 plays for ever");
const QString QualityAllowed = QStringLiteral("a whole number from 0 to 100");
// The %1 is filled by readFrameRange with the last frame number, such as 9 for --frames 10.
const QString RangeAllowed = QStringLiteral("FIRST:LAST, two frame numbers from 0 to %1 with FIRST not after LAST");

// A format as OUTPUT's extension or --format names it: a still one, or an
// animated one.
struct PictureFormat {
    // When animation is set, still holds Bitmap and the animation decides the format.
    Pictures::ImageFormat still = Pictures::ImageFormat::Bitmap;
    std::optional<Pictures::AnimationFormat> animation;
};

std::optional<PictureFormat> formatOfText(const QString &text)
{
    // Checked before the still formats; each lookup returns nothing for the other's names.
    if (const std::optional<Pictures::AnimationFormat> animation = animationFormatOfExtension(text))
        return PictureFormat{Pictures::ImageFormat::Bitmap, animation};
    if (const std::optional<Pictures::ImageFormat> still = formatOfExtension(text))
        return PictureFormat{*still, std::nullopt};
    return std::nullopt;
}

// What a format is called in messages.
QString formatWords(const CommandLine &line)
{
    if (line.animation)
        return *line.animation == Pictures::AnimationFormat::Gif ? QStringLiteral("GIF") : QStringLiteral("WebP");
    switch (line.format) {
    case Pictures::ImageFormat::Png:
        return QStringLiteral("PNG");
    case Pictures::ImageFormat::Jpeg:
        return QStringLiteral("JPEG");
    case Pictures::ImageFormat::Bitmap:
        break;
    }
    return QStringLiteral("a bitmap");
}

// The format the picture called `name` is written in, or why it cannot be
// chosen; standard output's is --format's or `standardOutput`.
std::optional<PictureFormat> outputFormat(const QString &name, const QCommandLineParser &parser,
                                          Pictures::ImageFormat standardOutput, QString *problem)
{
    const QString formatValue = parser.value(QStringLiteral("format"));
    std::optional<PictureFormat> requested;
    // An unknown --format is refused whatever OUTPUT is, standard output included.
    if (parser.isSet(QStringLiteral("format"))) {
        requested = formatOfText(formatValue);
        if (!requested) {
            *problem = QStringLiteral("--format '%1': not a format it writes; allowed: %2").arg(formatValue, FormatAllowed);
            return std::nullopt;
        }
    }
    // Standard output has no extension to go by: --format if given, otherwise the caller's
    // default, a bitmap for one image and PNG for frames.
    if (name == StandardOutputName)
        return requested.value_or(PictureFormat{standardOutput, std::nullopt});

    const QString extension = extensionOf(name);
    const std::optional<PictureFormat> named =
        extension.isEmpty() ? std::optional(PictureFormat{}) : formatOfText(extension);
    if (requested) {
        // --format wins unless the extension names another format: "out.png" with --format jpg is
        // refused, while "out.dat" or "out" with --format jpg is written as JPEG.
        if (!extension.isEmpty() && named
            && (named->still != requested->still || named->animation != requested->animation)) {
            *problem = QStringLiteral("OUTPUT '%1' ends in .%2, which is not %3 as --format says; allowed: a name "
                                      "ending in the format's extension, or in none, or in one that names no format")
                           .arg(name, extension, formatValue);
            return std::nullopt;
        }
        return requested;
    }
    // Without --format an unknown extension is refused.
    if (!named) {
        *problem = QStringLiteral("OUTPUT '%1': the extension .%2 names no format it writes; allowed: .bmp, .png, "
                                  ".jpg, .jpeg, .gif, .webp (any case) or no extension for a bitmap, or --format "
                                  "for any other name")
                       .arg(name, extension);
        return std::nullopt;
    }
    return named;
}

// A whole number option within minimum ... maximum; nothing and *problem
// when it is not.
std::optional<int> wholeNumber(const QCommandLineParser &parser, const char *name, int minimum, int maximum,
                               const QString &allowed, QString *problem)
{
    const QString option = QString::fromLatin1(name);
    Refusal refusal;
    const QString value = parser.value(option);
    // Decimals 0: "5.0" reads as 5, and "5.5" is refused as not a whole number.
    const std::optional<int> number = parseSlider(value, 0, minimum, maximum, &refusal);
    if (!number)
        *problem = refusalMessage(option, value, refusal, allowed);
    return number;
}

// Reads --frame-range FIRST:LAST against the line's frames.
QString readFrameRange(const QCommandLineParser &parser, CommandLine *line)
{
    const QString value = parser.value(QStringLiteral("frame-range"));
    // The checks run in order, a sequence, then numbered files, then the value's form, so the
    // message names the first thing missing.
    if (line->frames == 0)
        return QStringLiteral("--frame-range '%1' needs --frames: it picks frames of a sequence").arg(value);
    if (line->frameOutput != FrameOutput::Numbered)
        return QStringLiteral("--frame-range '%1' needs numbered files: one animated file or standard output holds "
                              "every frame; allowed: an OUTPUT with a number field")
            .arg(value);
    const QString allowed = RangeAllowed.arg(line->frames - 1);
    // "3:5:7" splits into three parts and is refused; "3:" has an empty LAST, refused as not a
    // number.
    const QStringList ends = value.split(QLatin1Char(':'));
    if (ends.size() != 2)
        return QStringLiteral("--frame-range '%1': not of the form FIRST:LAST; allowed: %2").arg(value, allowed);
    int numbers[2] = {0, 0};
    for (int end = 0; end < 2; ++end) {
        Refusal refusal;
        // Each end must be a whole number within 0 to frames - 1.
        const std::optional<int> number = parseSlider(ends[end], 0, 0, line->frames - 1, &refusal);
        if (!number)
            return QStringLiteral("--frame-range '%1': %2 '%3' is %4; allowed: %5")
                .arg(value, end == 0 ? QStringLiteral("FIRST") : QStringLiteral("LAST"), ends[end], refusal.reason,
                     allowed);
        numbers[end] = *number;
    }
    if (numbers[0] > numbers[1])
        return QStringLiteral("--frame-range '%1': FIRST comes after LAST; allowed: %2").arg(value, allowed);
    // Replaces the whole-sequence range that readOutputOptions sets just before calling this.
    line->firstFrame = numbers[0];
    line->lastFrame = numbers[1];
    return QString();
}

} // namespace

void addOutputOptions(QList<QCommandLineOption> *options)
{
    // Each of these takes a VALUE; --cycle is a flag.
    for (const char *name : ValueOptions)
        *options << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    *options << QCommandLineOption(QStringLiteral("cycle"));
}

QString readOutput(const QCommandLineParser &parser, CommandLine *line)
{
    // Frames to a name: numbered files, or one animated file for a name
    // without a % at all
    QString formatName = line->output;
    // Standard output is handled after the format is known, as --format alone decides there
    // whether the frames stream or form one animated file.
    if (line->frames > 0 && line->output != StandardOutputName) {
        QString problem;
        const std::optional<FramePattern> pattern = parseFramePattern(line->output, &problem);
        if (pattern) {
            line->pattern = *pattern;
            // The format is judged from frame 0's name, so "globe-%03d.png" is judged as
            // "globe-000.png".
            formatName = frameName(line->pattern, 0);
        } else if (line->output.contains(QLatin1Char('%'))) {
            return QStringLiteral("OUTPUT '%1' for --frames: %2; allowed: %3").arg(line->output, problem, FieldAllowed);
        } else {
            line->frameOutput = FrameOutput::OneFile;
        }
    }

    // A single image to standard output is a bitmap, frames are PNGs
    const Pictures::ImageFormat standardOutput =
        line->frames > 0 ? Pictures::ImageFormat::Png : Pictures::ImageFormat::Bitmap;
    QString problem;
    // Here formatName is frame 0's name for numbered files, and OUTPUT itself otherwise.
    const std::optional<PictureFormat> format = outputFormat(formatName, parser, standardOutput, &problem);
    if (!format)
        return problem;
    line->format = format->still;
    line->animation = format->animation;

    // Frames to standard output stream one still picture after another, unless --format chose GIF
    // or WebP.
    if (line->frames > 0 && line->output == StandardOutputName)
        line->frameOutput = line->animation ? FrameOutput::OneFile : FrameOutput::Stream;
    // A name without % suits one file of frames only in an animated format, so "globe.png" with
    // --frames is refused here.
    if (line->frameOutput == FrameOutput::OneFile && !line->animation)
        return QStringLiteral("OUTPUT '%1' for --frames: it holds no number field; allowed: %2")
            .arg(line->output, FieldAllowed);
    return QString();
}

QString readOutputOptions(const QCommandLineParser &parser, CommandLine *line)
{
    // Runs after readOutput, since every check below reads the format and animation it set.
    line->transparent = parser.isSet(QStringLiteral("transparent"));
    if (line->transparent && !line->animation && line->format != Pictures::ImageFormat::Png)
        return QStringLiteral("--transparent needs PNG, GIF or WebP output, and OUTPUT '%1' is written as %2; "
                              "allowed: a name ending in .png, .gif or .webp, or --format png, gif or webp")
            .arg(line->output, formatWords(*line));

    QString problem;
    if (parser.isSet(QStringLiteral("quality"))) {
        // Only WebP animations and still JPEGs take a quality.
        const bool hasQuality = line->animation == Pictures::AnimationFormat::WebP
            || (!line->animation && line->format == Pictures::ImageFormat::Jpeg);
        if (!hasQuality)
            return QStringLiteral("--quality needs JPEG or WebP output, and OUTPUT '%1' is written as %2, which has "
                                  "no quality setting")
                .arg(line->output, formatWords(*line));
        // Left empty when --quality is not given, so the encoder's own default applies.
        line->quality = wholeNumber(parser, "quality", 0, 100, QualityAllowed, &problem);
        if (!line->quality)
            return problem;
    }

    // The timing of an animation; a GIF or WebP of one frame stores it too
    for (const char *name : {"fps", "loop"}) {
        // Both options are checked against the format before either value is read, so a wrong
        // format is reported first.
        if (parser.isSet(QString::fromLatin1(name)) && !line->animation)
            return QStringLiteral("--%1 needs GIF or WebP output, and OUTPUT '%2' is written as %3; allowed: a name "
                                  "ending in .gif or .webp, or --format gif or webp")
                .arg(QString::fromLatin1(name), line->output, formatWords(*line));
    }
    if (parser.isSet(QStringLiteral("fps"))) {
        const std::optional<int> fps = wholeNumber(parser, "fps", 1, 100, FpsAllowed, &problem);
        if (!fps)
            return problem;
        line->fps = *fps;
    }
    if (parser.isSet(QStringLiteral("loop"))) {
        const std::optional<int> loop = wholeNumber(parser, "loop", 0, 65535, LoopAllowed, &problem);
        if (!loop)
            return problem;
        line->loopCount = *loop;
    }

    line->cycle = parser.isSet(QStringLiteral("cycle"));
    if (line->cycle && line->frames == 0)
        return QStringLiteral("--cycle needs --frames: it makes a loop of the frames");
    // Something must change across the frames: a --vary variation or the sun times.
    if (line->cycle && line->variations.isEmpty() && !line->sunTimes)
        return QStringLiteral("--cycle needs --vary: it changes how a varied value steps across the frames");

    // The default range is the whole sequence; with no frames lastFrame is -1, which run ignores,
    // as it then renders image 0 alone.
    line->firstFrame = 0;
    line->lastFrame = line->frames - 1;
    if (parser.isSet(QStringLiteral("frame-range")))
        return readFrameRange(parser, line);
    return QString();
}

} // namespace Cli
