// The values glomeron-render's options take, each exactly what a control of
// the window can hold, and what to say when a value is not one of them.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace Cli {

// What a value is refused for ("out of range", "not a number", ...).
struct Refusal {
    QString reason;
};

// What the options with numbers allow, for messages and --help.
extern const QString PowerAllowed;
extern const QString GammaAllowed;
extern const QString PhongAllowed;
extern const QString LatitudeAllowed;
extern const QString LongitudeAllowed;
extern const QString ViewLongitudeAllowed;
extern const QString ViewLatitudeAllowed;
extern const QString ColorAllowed;
extern const QString LensAllowed;
extern const QString FramesAllowed;

// A position on a slider from plain decimal text ("1", "1.5", ".25", "-3"),
// in units of 10^-decimals, within minimum ... maximum. Digits past the
// slider's step must be zeros.
std::optional<int> parseSlider(const QString &text, int decimals, int minimum, int maximum,
                               Refusal *refusal);

// RRGGBB (a leading # allowed) as the colour long 0x00BBGGRR.
std::optional<std::int32_t> parseColor(const QString &text, Refusal *refusal);

// The focal-length position whose lens factor is the float32 value the text
// names, if it is one of the slider's.
std::optional<std::int16_t> parseLens(const QString &text, Refusal *refusal);

// A position in hundredths as the text an option takes: 150 -> "1.50".
QString hundredthsText(int position);

// "--name 'value': reason; allowed: what".
QString refusalMessage(const QString &option, const QString &value, const Refusal &refusal,
                       const QString &allowed);

} // namespace Cli
