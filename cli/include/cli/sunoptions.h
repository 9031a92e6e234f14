// The options that light a world map from where the Sun stands: --sun-time,
// --vary sun-time=FROM/TO and --night-map; and the settings of a pass for an
// image lit so.
#pragma once

#include "cli/commandline.h"
#include "render/renderpass.h"

#include <QCommandLineParser>
#include <QString>

#include <cstdint>

namespace Cli {

// The name --vary gives the Sun's time, and how a --vary of it is written.
inline const QString SunTimeVaried = QStringLiteral("sun-time");
extern const QString SunTimeSpanAllowed;

// Whether a --vary's text names the Sun's time ("sun-time=FROM/TO").
bool variesSunTime(const QString &varyText);

// Reads --sun-time, a --vary of the Sun's time and --night-map from the
// parsed arguments into *line, whose world map and frames are already read:
// `now` stands for the word now. Returns the usage error, or an empty string.
// The Sun lights only a world map, and takes the place of the light's
// latitude and longitude (given or varied); a night map needs the Sun.
QString readSunOptions(const QCommandLineParser &parser, std::int64_t now, CommandLine *line);

// The settings a pass reads for these values: settingsFor's, with the light
// from the Sun's place at the values' instant for their view
// (Render::sunLightpos) when they have one.
Render::Settings imageSettings(const ImageValues &values);

} // namespace Cli
