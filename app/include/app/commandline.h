// What glomeron's command line asks for:
//
//   glomeron [-h | --help] [--version] [PICTURE]
//
// Help and the version are answered before anything needs a display. Qt
// takes its own options (-platform NAME, -style NAME, ...) from the line
// first; whatever else starts with a dash is a usage error, and so is more
// than one picture.
#pragma once

#include <QString>
#include <QStringList>

namespace App {

struct CommandLine {
    enum class Request { Window, Help, Version, UsageError };

    Request request = Request::Window;
    // The picture to start with as the texture; empty for none.
    QString picture;
    // For a usage error: what is wrong, in one line.
    QString error;
};

// Help or the version, when asked for anywhere before "--", whatever else the
// line holds (Qt's options have not been taken from it yet); else Window.
CommandLine::Request earlyRequest(const QStringList &arguments);

// Reads the line that Qt has left, the program's name first.
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText();

// "glomeron 0.1.0 (MIT License)"
QString versionLine();

} // namespace App
