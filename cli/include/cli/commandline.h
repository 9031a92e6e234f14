// The command line of glomeron-render: options that take exactly the values
// the window's sliders can hold, and one output file.
#pragma once

#include "render/renderpass.h"

#include <QString>
#include <QStringList>

namespace Cli {

enum class Action { Render, Help, Version, UsageError };

struct CommandLine {
    Action action = Action::Render;
    QString message;            // the usage error, naming the option and the value
    QString texture;            // empty: the texture box shows its background
    QString output;
    Render::Settings settings;  // the start-up settings unless an option says otherwise
    bool lens = false;          // perspective with settings.lensfactor
};

// Reads the arguments that follow the program name.
CommandLine parseCommandLine(const QStringList &arguments);

// What --help prints.
QString usageText();

} // namespace Cli
