// Parsing and checking the command line of glomeron-render.
#include "cli/commandline.h"

#include "cli/distinctfiles.h"
#include "cli/frameoptions.h"
#include "cli/optionvalues.h"
#include "outputoptions.h"
#include "cli/sunoptions.h"
#include "render/sliders.h"

#include <QCommandLineParser>

#include <array>
#include <optional>

namespace Cli {

namespace {

// An option that sets a slider position, and how --vary names it.
struct SliderOption {
    const char *name;
    int decimals;
    int minimum;
    int maximum;
    // The text of allowed values that is shown when a value or a --vary end is refused.
    const QString *allowed;
    // The key that `positionOf` uses to store the value and that --vary variations carry.
    Varied varied;
    // Set only for the view options. Given plainly or through --vary, they are refused without
    // --world-map.
    bool needsWorldMap;
};

// The window's sliders take their ranges from its table; the view of a world
// map is the command line's own.
constexpr SliderOption windowSlider(const char *name, int decimals, const Render::Slider &slider,
                                    const QString *allowed, Varied varied)
{
    // Window sliders never need a world map.
    return {name, decimals, slider.minimum, slider.maximum, allowed, varied, false};
}

// Sliders are checked in this order, so the first refused slider in this table is the one
// reported.
const std::array<SliderOption, 7> SliderOptions = {{
    windowSlider("power", 2, Render::Sliders::Power, &PowerAllowed, Varied::Power),
    windowSlider("gamma", 2, Render::Sliders::Gamma, &GammaAllowed, Varied::Gamma),
    windowSlider("phong", 2, Render::Sliders::Phong, &PhongAllowed, Varied::Phong),
    windowSlider("latitude", 0, Render::Sliders::Latitude, &LatitudeAllowed, Varied::Latitude),
    windowSlider("longitude", 0, Render::Sliders::Longitude, &LongitudeAllowed, Varied::Longitude),
    {"view-longitude", 2, -18000, 18000, &ViewLongitudeAllowed, Varied::ViewLongitude, true},
    {"view-latitude", 2, -9000, 9000, &ViewLatitudeAllowed, Varied::ViewLatitude, true},
}};

// Options that take a file name.
const std::array<const char *, 4> FileOptions = {"texture", "world-map", "save-texture", "night-map"};

// Options that take one value other than a slider's or a file's.
const std::array<const char *, 9> OtherValueOptions = {"light-color", "lens",       "format",  "frames",  "size",
                                                       "antialias",   "background", "threads", "sun-time"};

// Appended to every refusal of the form or name of a --vary.
const QString VaryAllowed = QStringLiteral(
    "NAME=FROM:TO with NAME one of latitude, longitude, view-longitude, view-latitude, power, gamma, "
    "phong, and FROM and TO values that option takes; or sun-time=FROM/TO with two times");

CommandLine usageError(const QString &message)
{
    // Only `action` and `message` are set; every other field keeps its default.
    CommandLine result;
    result.action = Action::UsageError;
    result.message = message;
    return result;
}

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

const SliderOption *sliderNamed(const QString &name)
{
    // A match returns a pointer into the static table, so the pointer stays valid.
    for (const SliderOption &option : SliderOptions) {
        if (name == latin(option.name))
            return &option;
    }
    return nullptr;
}

// Every option the program knows, for the parser.
QList<QCommandLineOption> knownOptions()
{
    QList<QCommandLineOption> options;
    // Flags are declared without a value name. Both `takesValue` and the duplicate check in
    // `parseCommandLine` rely on that.
    options << QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")})
            << QCommandLineOption(QStringLiteral("version"))
            << QCommandLineOption(QStringLiteral("transparent"));
    for (const SliderOption &option : SliderOptions)
        options << QCommandLineOption(latin(option.name), QString(), QStringLiteral("VALUE"));
    for (const char *name : FileOptions)
        options << QCommandLineOption(latin(name), QString(), QStringLiteral("FILE"));
    for (const char *name : OtherValueOptions)
        options << QCommandLineOption(latin(name), QString(), QStringLiteral("VALUE"));
    options << QCommandLineOption(QStringLiteral("vary"), QString(), QStringLiteral("NAME=FROM:TO"));
    addOutputOptions(&options);
    return options;
}

// Whether the option of this name takes a value, as knownOptions declares it.
bool takesValue(const QList<QCommandLineOption> &options, const QString &name)
{
    for (const QCommandLineOption &option : options) {
        // Any of an option's names matches, so "h" finds help. An unknown name takes no value.
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    }
    return false;
}

// Why the parser refused the arguments, in the same words as every other
// usage error.
QString parseFailure(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                     const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.first();
        // Only the first unknown option is named. A one-letter name gets one dash, so "x" becomes
        // "-x" and "size2" becomes "--size2".
        return QStringLiteral("unknown option '%1%2'").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }

    // Only the last argument can lack its value: the parser takes the next
    // argument as the value whatever it looks like
    const QString last = arguments.isEmpty() ? QString() : arguments.last();
    // Only the plain form "--name" is recognised here. For example, a line ending in "--size"
    // gives "--size needs a value". Anything else falls back to the parser's own text.
    if (last.startsWith(QLatin1String("--")) && takesValue(options, last.mid(2)))
        return QStringLiteral("%1 needs a value").arg(last);
    return parser.errorText();
}

// A --vary as the frames read it, and the slider option it names.
struct ParsedVariation {
    Variation variation;
    const SliderOption *option;
};

std::optional<ParsedVariation> parseVariation(const QString &text, QString *problem)
{
    // Without '=' the index is -1, so `name` and `range` both become the whole text; the test on
    // `equals` below refuses that case.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QString name = text.left(equals);
    const QString range = text.mid(equals + 1);
    // "power=1" gives one end and "power=1:2:3" gives three, and both are refused.
    const QStringList ends = range.split(QLatin1Char(':'));
    if (equals < 0 || ends.size() != 2) {
        *problem = QStringLiteral("--vary '%1': not of the form NAME=FROM:TO; allowed: %2").arg(text, VaryAllowed);
        return std::nullopt;
    }
    const SliderOption *option = sliderNamed(name);
    if (!option) {
        *problem = QStringLiteral("--vary '%1': '%2' is not a value it can vary; allowed: %3").arg(text, name, VaryAllowed);
        return std::nullopt;
    }

    Variation variation;
    variation.what = option->varied;
    // Both ends are held to the same decimals and range as the plain option. FROM above TO is not
    // refused here.
    for (int end = 0; end < 2; ++end) {
        Refusal refusal;
        const std::optional<int> position =
            parseSlider(ends[end], option->decimals, option->minimum, option->maximum, &refusal);
        if (!position) {
            *problem = QStringLiteral("--vary '%1': %2 '%3' is %4; allowed: for %5, %6")
                           .arg(text, end == 0 ? QStringLiteral("FROM") : QStringLiteral("TO"), ends[end],
                                refusal.reason, name, *option->allowed);
            return std::nullopt;
        }
        (end == 0 ? variation.from : variation.to) = *position;
    }
    return ParsedVariation{variation, option};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QList<QCommandLineOption> options = knownOptions();
    parser.addOptions(options);
    // The parser takes the first element as the program name, so one is put in front of the real
    // arguments.
    const bool parsed = parser.parse(QStringList{QStringLiteral("glomeron-render")} + arguments);

    // Help and the version win over anything else on the line
    CommandLine result;
    // Help and version are tested before the parse result, so "--help --bogus" still gives help.
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = Action::Version;
        return result;
    }
    if (!parsed)
        return usageError(parseFailure(parser, options, arguments));

    // Every option but --vary at most once
    for (const QCommandLineOption &option : options) {
        // The last name is the long one, so for h/help it is "help".
        const QString name = option.names().last();
        // Flags are skipped, and --vary alone may repeat.
        if (option.valueName().isEmpty() || name == QLatin1String("vary"))
            continue;
        // A repeated option yields one value per use, so two values mean it was given twice.
        if (parser.values(name).size() > 1)
            return usageError(QStringLiteral("--%1 is given more than once").arg(name));
    }

    // One OUTPUT
    const QStringList outputs = parser.positionalArguments();
    if (outputs.size() > 1)
        return usageError(QStringLiteral("more than one OUTPUT: '%1' and '%2'").arg(outputs[0], outputs[1]));
    // An empty argument counts as no OUTPUT at all.
    if (outputs.isEmpty() || outputs[0].isEmpty())
        return usageError(QStringLiteral("OUTPUT is missing: name the image file to write"));
    result.output = outputs[0];

    // The files
    for (const char *name : FileOptions) {
        // An option given with an empty value is refused here. Further down, an empty value stands
        // for "not given".
        if (parser.isSet(latin(name)) && parser.value(latin(name)).isEmpty())
            return usageError(QStringLiteral("--%1 needs a file name").arg(latin(name)));
    }
    result.source.texture = parser.value(QStringLiteral("texture"));
    result.source.worldMap = parser.value(QStringLiteral("world-map"));
    result.saveTexture = parser.value(QStringLiteral("save-texture"));
    if (!result.source.texture.isEmpty() && !result.source.worldMap.isEmpty())
        return usageError(QStringLiteral("--world-map and --texture cannot be given together: each makes the texture"));

    // The slider positions, each checked against what its control holds
    for (const SliderOption &option : SliderOptions) {
        const QString name = latin(option.name);
        if (!parser.isSet(name))
            continue;
        // The world-map requirement is checked before the value, so it is reported even when the
        // value is bad too.
        if (option.needsWorldMap && result.source.worldMap.isEmpty())
            return usageError(QStringLiteral("--%1 needs --world-map: it turns the map's globe").arg(name));
        Refusal refusal;
        const QString value = parser.value(name);
        const std::optional<int> position = parseSlider(value, option.decimals, option.minimum, option.maximum, &refusal);
        if (!position)
            return usageError(refusalMessage(name, value, refusal, *option.allowed));
        // Narrowed to 16 bits; the view ranges of ±18000 fit within that.
        positionOf(result.values, option.varied) = static_cast<std::int16_t>(*position);
    }
    if (parser.isSet(QStringLiteral("light-color"))) {
        Refusal refusal;
        const QString value = parser.value(QStringLiteral("light-color"));
        const std::optional<std::int32_t> color = parseColor(value, &refusal);
        if (!color)
            return usageError(refusalMessage(QStringLiteral("light-color"), value, refusal, ColorAllowed));
        result.values.lightColor = *color;
    }
    if (parser.isSet(QStringLiteral("lens"))) {
        Refusal refusal;
        const QString value = parser.value(QStringLiteral("lens"));
        const std::optional<std::int16_t> focalLength = parseLens(value, &refusal);
        if (!focalLength)
            return usageError(refusalMessage(QStringLiteral("lens"), value, refusal, LensAllowed));
        // The lens flag and its focal length are set together, only when the value parsed.
        result.values.lens = true;
        result.values.focalLength = *focalLength;
    }

    // The texture a world map gives, written beside the image
    if (!result.saveTexture.isEmpty()) {
        if (result.source.worldMap.isEmpty())
            return usageError(QStringLiteral("--save-texture needs --world-map: only a world map makes a new texture"));
        const std::optional<Pictures::ImageFormat> format = formatOfName(result.saveTexture);
        // The format comes from the name's extension. JPEG and standard output are refused because
        // the texture is written as a separate bitmap or PNG file.
        if (!format || *format == Pictures::ImageFormat::Jpeg || result.saveTexture == StandardOutputName)
            return usageError(QStringLiteral("--save-texture '%1': not a name for a bitmap or PNG; allowed: a name "
                                             "ending in .bmp or .png (any case), or with no extension for a bitmap")
                                  .arg(result.saveTexture));
        result.saveTextureFormat = *format;
    }

    // A sequence: how many frames, and what varies across them
    if (parser.isSet(QStringLiteral("frames"))) {
        Refusal refusal;
        const QString value = parser.value(QStringLiteral("frames"));
        // With no decimals, the count must be a whole number from 2 to 100000. When --frames is
        // absent, `frames` stays 0, which the --vary loop below tests.
        const std::optional<int> frames = parseSlider(value, 0, 2, 100000, &refusal);
        if (!frames)
            return usageError(refusalMessage(QStringLiteral("frames"), value, refusal, FramesAllowed));
        result.frames = *frames;
        // A bad --frames value is reported before any clash with --save-texture.
        if (!result.saveTexture.isEmpty())
            return usageError(QStringLiteral("--save-texture cannot be given with --frames: it writes one texture"));
    }
    for (const QString &text : parser.values(QStringLiteral("vary"))) {
        if (result.frames == 0)
            return usageError(QStringLiteral("--vary '%1' needs --frames: it changes a value across frames").arg(text));
        // A sun-time variation goes no further in this loop; `readSunOptions` reads the parser
        // afterwards.
        if (variesSunTime(text))
            continue;
        QString problem;
        const std::optional<ParsedVariation> parsed = parseVariation(text, &problem);
        if (!parsed)
            return usageError(problem);
        const QString name = latin(parsed->option->name);
        // Two --vary options naming the same slider are refused, even when their ranges differ.
        for (const Variation &earlier : std::as_const(result.variations)) {
            if (earlier.what == parsed->variation.what)
                return usageError(QStringLiteral("--vary '%1': %2 is varied more than once").arg(text, name));
        }
        // A value cannot be both fixed and varied.
        if (parser.isSet(name))
            return usageError(QStringLiteral("--vary '%1': %2 is also given as --%2; give one or the other").arg(text, name));
        if (parsed->option->needsWorldMap && result.source.worldMap.isEmpty())
            return usageError(QStringLiteral("--vary '%1' needs --world-map: %2 turns the map's globe").arg(text, name));
        result.variations << parsed->variation;
    }
    if (const QString problem = readSunOptions(parser, currentSunTime(), &result); !problem.isEmpty())
        return usageError(problem);

    // The output: its format, where frames go, and the options that go
    // with them
    if (const QString problem = readOutput(parser, &result); !problem.isEmpty())
        return usageError(problem);
    if (const QString problem = readOutputOptions(parser, &result); !problem.isEmpty())
        return usageError(problem);
    if (const QString problem = readFrameOptions(parser, result.transparent, &result.frame); !problem.isEmpty())
        return usageError(problem);
    // Runs last because it needs the output, frame count, frame output mode, pattern and saved
    // texture that the steps above set.
    if (const QString clash = sameFileProblem(result); !clash.isEmpty())
        return usageError(clash);
    return result;
}

} // namespace Cli
