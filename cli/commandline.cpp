// Parsing and checking the command line of glomeron-render.
#include "cli/commandline.h"

#include "render/sliderscale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace Cli {

namespace {

const QString PowerAllowed = QStringLiteral("0.00 to 10.00 in steps of 0.01");
const QString GammaAllowed = QStringLiteral("0.01 to 5.00 in steps of 0.01");
const QString PhongAllowed = QStringLiteral("0.00 to 50.00 in steps of 0.01");
const QString DegreesAllowed = QStringLiteral("whole degrees from -180 to 180");
const QString ColorAllowed = QStringLiteral("six hexadecimal digits RRGGBB, red first, e.g. FF8000");
const QString LensAllowed = QStringLiteral(
    "the 101 values of the focal-length slider: 1, 1.5, 2 ... 9.5 times 0.0001, 0.001, 0.01, 0.1 or 1, "
    "and 10, 15 ... 60");

// A value the option does not take, or a reason to refuse it.
struct Refusal {
    QString reason;
};

// Reads plain decimal notation ("1", "1.5", ".25", "-3") as a whole number of
// units of 10^-decimals. Digits beyond `decimals` must be zeros.
std::optional<qint64> parseDecimal(const QString &text, int decimals, Refusal *refusal)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        ++i;

    // Read the whole part, stopping the value growing past any slider's range
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
        whole = std::min<qint64>(whole * 10 + (text[i].unicode() - '0'), 1000000);

    // Read the fraction; digits past the step must be zeros
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool finer = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits) {
            const int digit = text[i].unicode() - '0';
            if (fractionDigits < decimals)
                fraction = fraction * 10 + digit;
            else if (digit != 0)
                finer = true;
            ++fractionDigits;
        }
    }
    if (digits == 0 || i != text.size()) {
        refusal->reason = QStringLiteral("not a number");
        return std::nullopt;
    }
    if (finer) {
        refusal->reason = decimals == 0 ? QStringLiteral("not a whole number")
                                        : QStringLiteral("finer than steps of 0.01");
        return std::nullopt;
    }
    for (; fractionDigits < decimals; ++fractionDigits)
        fraction *= 10;
    qint64 units = whole;
    for (int k = 0; k < decimals; ++k)
        units *= 10;
    units += fraction;
    return negative ? -units : units;
}

// A slider position from decimal text, within minimum ... maximum.
std::optional<std::int16_t> parseSlider(const QString &text, int decimals, int minimum,
                                        int maximum, Refusal *refusal)
{
    const std::optional<qint64> units = parseDecimal(text, decimals, refusal);
    if (!units)
        return std::nullopt;
    if (*units < minimum || *units > maximum) {
        refusal->reason = QStringLiteral("out of range");
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*units);
}

// RRGGBB (a leading # allowed) to the colour long 0x00BBGGRR.
std::optional<std::int32_t> parseColor(const QString &text, Refusal *refusal)
{
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    bool ok = digits.size() == 6;
    for (const QChar c : digits)
        ok = ok && c.unicode() < 128 && std::isxdigit(c.unicode());
    if (!ok) {
        refusal->reason = QStringLiteral("not six hexadecimal digits");
        return std::nullopt;
    }
    const std::int32_t rgb = digits.toInt(nullptr, 16);
    const std::int32_t red = (rgb >> 16) & 0xFF;
    const std::int32_t green = (rgb >> 8) & 0xFF;
    const std::int32_t blue = rgb & 0xFF;
    return red | green << 8 | blue << 16;
}

// The lens factor whose float32 value the text names, if it is one of the
// focal-length slider's.
std::optional<float> parseLens(const QString &text, Refusal *refusal)
{
    const std::string digits = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toStdString();
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || read.ec != std::errc() || read.ptr != digits.data() + digits.size()
        || !std::isfinite(value)) {
        refusal->reason = QStringLiteral("not a number");
        return std::nullopt;
    }
    for (std::int16_t v = Render::FocalLengthMinimum; v <= Render::FocalLengthMaximum; ++v) {
        if (Render::lensFactorFor(v) == value)
            return value;
    }
    refusal->reason = QStringLiteral("not one of the lens factors");
    return std::nullopt;
}

CommandLine usageError(const QString &message)
{
    CommandLine result;
    result.action = Action::UsageError;
    result.message = message;
    return result;
}

QString refusalMessage(const QString &option, const QString &value, const Refusal &refusal,
                       const QString &allowed)
{
    return QStringLiteral("--%1 '%2': %3; allowed: %4").arg(option, value, refusal.reason, allowed);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    QStringList seen;
    std::int16_t latitude = 0;
    std::int16_t longitude = 0;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];

        // Everything that is not an option names the output
        const bool isOption = !optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
        if (!isOption) {
            if (!result.output.isEmpty())
                return usageError(QStringLiteral("more than one OUTPUT: '%1' and '%2'").arg(result.output, argument));
            result.output = argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            result.action = Action::Help;
            return result;
        }
        if (argument == QLatin1String("--version")) {
            result.action = Action::Version;
            return result;
        }

        // Split --name=value, or take the value from the next argument
        // (which may start with a minus: --latitude -45)
        static const QStringList valueOptions = {
            QStringLiteral("texture"), QStringLiteral("power"), QStringLiteral("gamma"),
            QStringLiteral("phong"), QStringLiteral("latitude"), QStringLiteral("longitude"),
            QStringLiteral("light-color"), QStringLiteral("lens")};
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        if (!argument.startsWith(QLatin1String("--")) || !valueOptions.contains(name))
            return usageError(QStringLiteral("unknown option '%1'").arg(argument));
        QString value;
        if (equals >= 0)
            value = argument.mid(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return usageError(QStringLiteral("--%1 needs a value").arg(name));
        if (seen.contains(name))
            return usageError(QStringLiteral("--%1 is given more than once").arg(name));
        seen.append(name);

        // Check the value against what the option's slider holds
        Refusal refusal;
        if (name == QLatin1String("texture")) {
            if (value.isEmpty())
                return usageError(QStringLiteral("--texture needs a file name"));
            result.texture = value;
        } else if (name == QLatin1String("power")) {
            const std::optional<std::int16_t> v = parseSlider(value, 2, 0, 1000, &refusal);
            if (!v)
                return usageError(refusalMessage(name, value, refusal, PowerAllowed));
            result.settings.intensityValue = *v;
        } else if (name == QLatin1String("gamma")) {
            const std::optional<std::int16_t> v = parseSlider(value, 2, 1, 500, &refusal);
            if (!v)
                return usageError(refusalMessage(name, value, refusal, GammaAllowed));
            result.settings.gammaValue = *v;
        } else if (name == QLatin1String("phong")) {
            const std::optional<std::int16_t> v = parseSlider(value, 2, 0, 5000, &refusal);
            if (!v)
                return usageError(refusalMessage(name, value, refusal, PhongAllowed));
            result.settings.phongValue = *v;
        } else if (name == QLatin1String("latitude") || name == QLatin1String("longitude")) {
            const std::optional<std::int16_t> v = parseSlider(value, 0, -180, 180, &refusal);
            if (!v)
                return usageError(refusalMessage(name, value, refusal, DegreesAllowed));
            if (name == QLatin1String("latitude"))
                latitude = *v;
            else
                longitude = *v;
        } else if (name == QLatin1String("light-color")) {
            const std::optional<std::int32_t> color = parseColor(value, &refusal);
            if (!color)
                return usageError(refusalMessage(name, value, refusal, ColorAllowed));
            result.settings.lightColor = *color;
        } else {
            const std::optional<float> factor = parseLens(value, &refusal);
            if (!factor)
                return usageError(refusalMessage(name, value, refusal, LensAllowed));
            result.settings.lensfactor = *factor;
            result.lens = true;
        }
    }

    if (result.output.isEmpty())
        return usageError(QStringLiteral("OUTPUT is missing: name the image file to write"));
    result.settings.lightpos = Render::lightposFor(latitude, longitude);
    return result;
}

QString usageText()
{
    return QStringLiteral(R"(Usage: glomeron-render [OPTIONS] OUTPUT

Renders the textured, lit sphere of Glomeron's window without a window and
writes the 256 x 256 image to OUTPUT: as PNG when the name ends in .png,
otherwise as a 24-bit Windows bitmap. The same slider positions give the same
image as the window, bit for bit.

Options (each takes exactly the values its slider in the window can hold):
  --texture FILE        the picture wrapped onto the sphere (BMP, PNG, JPEG,
                        GIF, ...), drawn unscaled from its top-left corner into
                        a 256 x 256 box of dark teal (#004040); without it the
                        sphere shows only that colour
  --power P             brightness, 0.00 to 10.00 in steps of 0.01 (default 1.00)
  --gamma G             gamma, 0.01 to 5.00 in steps of 0.01 (default 1.00)
  --phong E             shading exponent, 0.00 to 50.00 in steps of 0.01;
                        0 gives a flat disc (default 1.00)
  --latitude DEG        turns the light about the line of sight, whole degrees
                        from -180 to 180 (default 0)
  --longitude DEG       swings the light away from the viewer, whole degrees
                        from -180 to 180: 0 lights the front, 90 the side,
                        180 the back (default 0)
  --light-color RRGGBB  the light's colour in hexadecimal, red first
                        (default FFFFFF, white)
  --lens FACTOR         a perspective view with this lens factor, one of the
                        101 values of the window's focal-length slider:
                        1, 1.5, 2 ... 9.5 times 0.0001, 0.001, 0.01, 0.1 or 1,
                        and 10, 15 ... 60 (e.g. 0.00095, 0.1, 1, 1.5, 60);
                        without it the view is orthographic
  -h, --help            show this help and exit
  --version             show the version and exit

Exit status: 0 when the image is written; 1 when the texture cannot be read or
OUTPUT cannot be written (no file is left behind, an existing OUTPUT stays as
it was); 2 for a usage error.

Example:
  glomeron-render --texture earth.bmp --longitude 30 --lens 1.5 sphere.png
)");
}

} // namespace Cli
