// The values of an image, of a frame, and the options that reproduce them.
#include "cli/imagevalues.h"

#include "cli/optionvalues.h"
#include "cli/rounding.h"
#include "cli/suntime.h"
#include "render/sliderscale.h"

#include <QStringView>

#include <algorithm>
#include <charconv>

namespace Cli {

namespace {

// The shortest decimal that reads back as this lens factor.
QString lensText(std::int16_t focalLength)
{
    // The output of std::to_chars carries no terminating zero, so written.ptr marks where the text
    // ends. With a format and no precision, it writes the shortest fixed-notation text that reads
    // back as the same value.
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, Render::lensFactorFor(focalLength), std::chars_format::fixed);
    return QString::fromLatin1(text, written.ptr - text);
}

void addViewOptions(QStringList *options, const ImageValues &values)
{
    // A default-constructed ImageValues gives the values a run has without these options, so an
    // option is written only when its value differs from them.
    const ImageValues defaults;
    if (values.viewLongitude != defaults.viewLongitude)
        *options << QStringLiteral("--view-longitude") << viewText(values.viewLongitude);
    if (values.viewLatitude != defaults.viewLatitude)
        *options << QStringLiteral("--view-latitude") << viewText(values.viewLatitude);
}

// True for an argument a shell reads back as it is: not empty, and nothing
// but ASCII letters, digits and _@%+=:,./- (a line break at the end too
// needs quotes).
bool isPlainWord(const QString &argument)
{
    // Only ASCII ranges count as plain, so any non-ASCII letter makes the argument quoted.
    const auto plain = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || QStringView(u"_@%+=:,./-").contains(c);
    };
    // An empty argument is not plain, so shellQuoted writes it as '' and the shell still sees one
    // argument.
    return !argument.isEmpty() && std::all_of(argument.begin(), argument.end(), plain);
}

} // namespace

QString colorText(std::int32_t colorLong)
{
    // The colour long is laid out 0x00BBGGRR, so red is the lowest byte: 0x00336699 gives red
    // 0x99, green 0x66, blue 0x33, and the text "996633".
    const int red = colorLong & 0xFF;
    const int green = (colorLong >> 8) & 0xFF;
    const int blue = (colorLong >> 16) & 0xFF;
    // Each channel is padded to two hex digits, so 0x05 gives "05". toUpper turns the digits a-f
    // into A-F.
    return QStringLiteral("%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::int16_t &positionOf(ImageValues &values, Varied what)
{
    // Phong leaves the switch and reaches the final return, so every enumerator yields a
    // reference.
    switch (what) {
    case Varied::Latitude:
        return values.latitude;
    case Varied::Longitude:
        return values.longitude;
    case Varied::ViewLongitude:
        return values.viewLongitude;
    case Varied::ViewLatitude:
        return values.viewLatitude;
    case Varied::Power:
        return values.power;
    case Varied::Gamma:
        return values.gamma;
    case Varied::Phong:
        break;
    }
    return values.phong;
}

ImageValues frameValues(const ImageValues &base, const QList<Variation> &variations, int index, int count,
                        bool cycle)
{
    ImageValues values = base;
    for (const Variation &variation : variations) {
        // FROM + (TO - FROM) * index / steps, the position itself rounded,
        // so that -1.5 becomes -2 whichever end it started from
        const qint64 steps = cycle ? count : count - 1;
        // The position is kept as one numerator over steps, in 64 bits, and rounded once. From -3
        // to 0 over 3 frames, index 1 gives -3 / 2 = -1.5, which rounds to -2.
        const qint64 numerator = qint64(variation.from) * (steps - index) + qint64(variation.to) * index;
        positionOf(values, variation.what) = static_cast<std::int16_t>(dividedRounded(numerator, steps));
    }
    return values;
}

QString viewText(int hundredths)
{
    // The sign is taken off before dividing because -5 / 100 is 0, and the minus would be lost. -5
    // becomes "0", then ".05", then "-0.05".
    const int magnitude = hundredths < 0 ? -hundredths : hundredths;
    QString text = QString::number(magnitude / 100);
    if (const int fraction = magnitude % 100; fraction != 0) {
        // The fraction is padded to two digits and may end in one zero, which is chopped: 1230
        // gives "12.30", then "12.3".
        text += QStringLiteral(".%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return hundredths < 0 ? QLatin1Char('-') + text : text;
}

QStringList imageOptions(const TextureSource &source, const ImageValues &values, bool transparent)
{
    const ImageValues defaults;
    QStringList options;
    if (!source.texture.isEmpty())
        options << QStringLiteral("--texture") << source.texture;
    if (!source.worldMap.isEmpty()) {
        options << QStringLiteral("--world-map") << source.worldMap;
        // View options are written only alongside --world-map, since they choose the map's view.
        addViewOptions(&options, values);
    }
    // The Sun's time as the instant it was resolved to, in UTC
    if (values.sunTime)
        options << QStringLiteral("--sun-time") << sunTimeText(*values.sunTime);
    if (!source.nightMap.isEmpty())
        options << QStringLiteral("--night-map") << source.nightMap;
    if (values.power != defaults.power)
        options << QStringLiteral("--power") << hundredthsText(values.power);
    if (values.gamma != defaults.gamma)
        options << QStringLiteral("--gamma") << hundredthsText(values.gamma);
    if (values.phong != defaults.phong)
        options << QStringLiteral("--phong") << hundredthsText(values.phong);
    if (values.latitude != defaults.latitude)
        options << QStringLiteral("--latitude") << QString::number(values.latitude);
    if (values.longitude != defaults.longitude)
        options << QStringLiteral("--longitude") << QString::number(values.longitude);
    if (values.lightColor != defaults.lightColor)
        options << QStringLiteral("--light-color") << colorText(values.lightColor);
    // The lens flag alone decides whether --lens appears; the focal-length position is written
    // only as its lens factor.
    if (values.lens)
        options << QStringLiteral("--lens") << lensText(values.focalLength);
    if (transparent)
        options << QStringLiteral("--transparent");
    return options;
}

QStringList textureOptions(const TextureSource &source, const ImageValues &values)
{
    QStringList options;
    // Without a world map there is no texture to make, and the list stays empty.
    if (source.worldMap.isEmpty())
        return options;
    options << QStringLiteral("--world-map") << source.worldMap;
    addViewOptions(&options, values);
    return options;
}

QString shellQuoted(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        if (isPlainWord(argument)) {
            quoted << argument;
        } else {
            QString inQuotes = argument;
            // Each ' becomes '\'' (close the quotes, an escaped quote, reopen them), so it's is
            // written as 'it'\''s'.
            inQuotes.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            quoted << QLatin1Char('\'') + inQuotes + QLatin1Char('\'');
        }
    }
    return quoted.join(QLatin1Char(' '));
}

} // namespace Cli
