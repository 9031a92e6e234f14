// Reading and checking the values of glomeron-render's options.
#include "cli/optionvalues.h"

#include "render/sliderscale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace Cli {

namespace {

// What a slider in hundredths allows: "0.00 to 10.00 in steps of 0.01".
QString hundredthsAllowed(const Render::Slider &slider)
{
    // Slider positions here count hundredths, so a minimum of 0 and a maximum of 1000 read as 0.00
    // to 10.00.
    return QStringLiteral("%1 to %2 in steps of 0.01").arg(hundredthsText(slider.minimum), hundredthsText(slider.maximum));
}

// What a slider in whole degrees allows: "whole degrees from -180 to 180".
QString degreesAllowed(const Render::Slider &slider)
{
    return QStringLiteral("whole degrees from %1 to %2").arg(slider.minimum).arg(slider.maximum);
}

} // namespace

// Each allowed text is built from the slider's own limits, so a refusal message shows the same
// range that parseSlider checks.
const QString PowerAllowed = hundredthsAllowed(Render::Sliders::Power);
const QString GammaAllowed = hundredthsAllowed(Render::Sliders::Gamma);
const QString PhongAllowed = hundredthsAllowed(Render::Sliders::Phong);
const QString LatitudeAllowed = degreesAllowed(Render::Sliders::Latitude);
const QString LongitudeAllowed = degreesAllowed(Render::Sliders::Longitude);
const QString ViewLongitudeAllowed = QStringLiteral("degrees from -180 to 180 in steps of 0.01");
const QString ViewLatitudeAllowed = QStringLiteral("degrees from -90 to 90 in steps of 0.01");
const QString ColorAllowed = QStringLiteral("six hexadecimal digits RRGGBB, red first, e.g. FF8000");
const QString LensAllowed = QStringLiteral(
    "the 101 values of the focal-length slider: 1, 1.5, 2 ... 9.5 times 0.0001, 0.001, 0.01, 0.1 or 1, "
    "and 10, 15 ... 60");
const QString FramesAllowed = QStringLiteral("a whole number from 2 to 100000");

namespace {

// Reads plain decimal notation as a whole number of units of 10^-decimals.
// Digits beyond `decimals` must be zeros.
std::optional<qint64> parseDecimal(const QString &text, int decimals, Refusal *refusal)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        ++i;

    // Read the whole part, stopping the value growing past any option's range
    qint64 whole = 0;
    int digits = 0;
    // QChar::isDigit also accepts non-ASCII decimal digits, so the check below 128 keeps them out.
    // The clamp at 10^8 keeps a long run of digits from overflowing qint64 when it is scaled by
    // 10^decimals below.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
        whole = std::min<qint64>(whole * 10 + (text[i].unicode() - '0'), 100000000);

    // Read the fraction; digits past the step must be zeros
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool finer = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        // Digits counts the fraction's digits too, so ".5" and "5." are numbers while "." or a
        // lone sign is not.
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits) {
            const int digit = text[i].unicode() - '0';
            // With decimals 2, "1.2500" keeps fraction 25 and passes over the zeros, while "1.251"
            // sets finer.
            if (fractionDigits < decimals)
                fraction = fraction * 10 + digit;
            else if (digit != 0)
                finer = true;
            ++fractionDigits;
        }
    }
    // Also refuses empty text and trailing characters, as in "1.5x" or "1e3".
    if (digits == 0 || i != text.size()) {
        refusal->reason = QStringLiteral("not a number");
        return std::nullopt;
    }
    if (finer) {
        refusal->reason = decimals == 0 ? QStringLiteral("not a whole number")
                                        : QStringLiteral("finer than steps of 0.01");
        return std::nullopt;
    }
    // Pads the fraction to exactly `decimals` digits and then scales the whole part: "1.5" with
    // decimals 2 gives fraction 50, whole 100 and units 150.
    for (; fractionDigits < decimals; ++fractionDigits)
        fraction *= 10;
    qint64 units = whole;
    for (int k = 0; k < decimals; ++k)
        units *= 10;
    units += fraction;
    return negative ? -units : units;
}

} // namespace

std::optional<int> parseSlider(const QString &text, int decimals, int minimum, int maximum,
                               Refusal *refusal)
{
    const std::optional<qint64> units = parseDecimal(text, decimals, refusal);
    if (!units)
        return std::nullopt;
    // The range is checked in units: with decimals 2, "10.01" is 1001, refused by a maximum of
    // 1000.
    if (*units < minimum || *units > maximum) {
        refusal->reason = QStringLiteral("out of range");
        return std::nullopt;
    }
    // The cast is exact, as the value has passed the int bounds above.
    return int(*units);
}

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
    // Six checked hexadecimal digits fit in 24 bits, so this conversion succeeds.
    const std::int32_t rgb = digits.toInt(nullptr, 16);
    const std::int32_t red = (rgb >> 16) & 0xFF;
    const std::int32_t green = (rgb >> 8) & 0xFF;
    const std::int32_t blue = rgb & 0xFF;
    // Reorders to red in the low byte and blue in bits 16 to 23: "FF8000" reads as 0xFF8000 and
    // returns 0x0080FF.
    return red | green << 8 | blue << 16;
}

std::optional<std::int16_t> parseLens(const QString &text, Refusal *refusal)
{
    // std::from_chars accepts no leading '+', so it is dropped here; a leading '-' is left for
    // from_chars to read.
    const std::string digits = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toStdString();
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses empty text, a partial read such as "2x", a value out of float range, and the inf or
    // nan that from_chars can read.
    if (digits.empty() || read.ec != std::errc() || read.ptr != digits.data() + digits.size()
        || !std::isfinite(value)) {
        refusal->reason = QStringLiteral("not a number");
        return std::nullopt;
    }
    // Tries every focal-length position, comparing exactly with lensFactorFor's float, so a text
    // matches only when the float nearest to it equals that factor.
    for (std::int16_t v = Render::Sliders::FocalLength.minimum; v <= Render::Sliders::FocalLength.maximum; ++v) {
        if (Render::lensFactorFor(v) == value)
            return v;
    }
    refusal->reason = QStringLiteral("not one of the lens factors");
    return std::nullopt;
}

QString hundredthsText(int position)
{
    // The remainder is padded to two digits: 1050 gives "10.50" and 5 gives "0.05".
    return QStringLiteral("%1.%2").arg(position / 100).arg(position % 100, 2, 10, QLatin1Char('0'));
}

QString refusalMessage(const QString &option, const QString &value, const Refusal &refusal,
                       const QString &allowed)
{
    // A message reads like "--fps '0': out of range; allowed: " followed by the option's allowed
    // text.
    return QStringLiteral("--%1 '%2': %3; allowed: %4").arg(option, value, refusal.reason, allowed);
}

} // namespace Cli
