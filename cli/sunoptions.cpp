// Reading the Sun's options, and the light they give.
#include "cli/sunoptions.h"

#include "cli/optionvalues.h"
#include "cli/suntime.h"
#include "render/sunlight.h"
#include "render/sunposition.h"

#include <QStringList>

namespace Cli {

// Shown after a refused --vary sun-time span, followed by SunTimeAllowed for the form each of its
// two ends takes.
const QString SunTimeSpanAllowed = QStringLiteral(
    "sun-time=FROM/TO, two times as --sun-time takes them with one slash between, "
    "e.g. sun-time=2026-06-21T00:00Z/2026-06-22T00:00Z");

namespace {

// SunTimeVaried followed by '=', the start of any --vary value that moves the Sun's time; the rest
// of the value is the FROM/TO span.
QString prefixOfVary()
{
    return SunTimeVaried + QLatin1Char('=');
}

// Why the light's own direction cannot be given beside the Sun, or an empty
// string.
QString lightDirectionProblem(const QCommandLineParser &parser, const QString &sunOption)
{
    // Checks latitude, then longitude, and for each its own option before any --vary of it, so the
    // first conflict found in that order is the one reported.
    for (const char *option : {"latitude", "longitude"}) {
        const QString name = QLatin1String(option);
        if (parser.isSet(name))
            return QStringLiteral("%1 cannot be given with --%2: the Sun's place sets the light's direction")
                .arg(sunOption, name);
        // A --vary value counts only when it starts with the name and '=', e.g. "latitude=0:90".
        for (const QString &vary : parser.values(QStringLiteral("vary"))) {
            if (vary.startsWith(name + QLatin1Char('=')))
                return QStringLiteral("%1 cannot be given with --vary '%2': the Sun's place sets the light's direction")
                    .arg(sunOption, vary);
        }
    }
    return QString();
}

} // namespace

bool variesSunTime(const QString &varyText)
{
    return varyText.startsWith(prefixOfVary());
}

// Returns an empty string on success or the first usage problem found, filling
// line->values.sunTime for --sun-time or line->sunTimes for --vary sun-time, and
// line->source.nightMap; line->source.worldMap must already be read, since it is checked here.
QString readSunOptions(const QCommandLineParser &parser, std::int64_t now, CommandLine *line)
{
    // Which of the two ways of giving the Sun's time is used, once
    QStringList spans;
    for (const QString &vary : parser.values(QStringLiteral("vary"))) {
        if (variesSunTime(vary))
            spans << vary;
    }
    const bool timeGiven = parser.isSet(QStringLiteral("sun-time"));
    // A second sun-time span is refused before anything is parsed, naming the second one given.
    if (spans.size() > 1)
        return QStringLiteral("--vary '%1': sun-time is varied more than once").arg(spans[1]);
    if (timeGiven && !spans.isEmpty())
        return QStringLiteral("--vary '%1': sun-time is also given as --sun-time; give one or the other").arg(spans[0]);

    // The world map and the light's direction are checked before the time itself, so a conflict is
    // reported even when the time would also be refused.
    if (timeGiven || !spans.isEmpty()) {
        const QString sunOption = timeGiven ? QStringLiteral("--sun-time") : QStringLiteral("--vary '%1'").arg(spans[0]);
        if (line->source.worldMap.isEmpty())
            return QStringLiteral("%1 needs --world-map: the Sun lights the map's globe").arg(sunOption);
        if (const QString problem = lightDirectionProblem(parser, sunOption); !problem.isEmpty())
            return problem;
        Refusal refusal;
        if (timeGiven) {
            const QString value = parser.value(QStringLiteral("sun-time"));
            const std::optional<std::int64_t> instant = parseSunTime(value, now, &refusal);
            if (!instant)
                return refusalMessage(QStringLiteral("sun-time"), value, refusal, SunTimeAllowed);
            line->values.sunTime = *instant;
        } else {
            // Strips the prefix, e.g. "sun-time=A/B" leaves "A/B" for parseSunTimeSpan.
            const QString value = spans[0].mid(prefixOfVary().size());
            const std::optional<SunTimeSpan> span = parseSunTimeSpan(value, now, &refusal);
            if (!span)
                return QStringLiteral("--vary '%1': %2; allowed: %3, each %4")
                    .arg(spans[0], refusal.reason, SunTimeSpanAllowed, SunTimeAllowed);
            line->sunTimes = *span;
        }
    }

    // The night side is where the Sun does not shine
    line->source.nightMap = parser.value(QStringLiteral("night-map"));
    // The night map is read in any case, but refused unless one of the two ways of giving the
    // Sun's time is present.
    if (!line->source.nightMap.isEmpty() && !timeGiven && spans.isEmpty())
        return QStringLiteral("--night-map needs --sun-time or --vary sun-time=FROM/TO: the Sun's place "
                              "decides where the night side is");
    return QString();
}

// The light in double, each component rounded once to float32 (sunLightpos).
Render::Settings imageSettings(const ImageValues &values)
{
    // Without a Sun time the settings keep whatever light position settingsFor gives; with one,
    // the light comes from the subsolar point at that instant, seen from the view's longitude and
    // latitude.
    Render::Settings settings = settingsFor(values);
    if (values.sunTime) {
        const Render::GlobeView view{values.viewLongitude, values.viewLatitude};
        settings.lightpos = Render::sunLightpos(Render::subsolarPoint(*values.sunTime), view);
    }
    return settings;
}

} // namespace Cli
