// What glomeron's command line asks for:
//
//   glomeron [-h | --help] [--version] [PICTURE]
//
// The whole line is read before the display is opened, so help, the version
// and a wrong line need no display. Qt's own options (-platform NAME,
// -display NAME, -style NAME, ...) are left to Qt, which takes them when the
// application opens; whatever else starts with a dash is a usage error, and
// so is more than one picture.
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
// line holds (but never as the value of one of Qt's options); else Window.
CommandLine::Request earlyRequest(const QStringList &arguments);

// Reads the whole line as the program was given it, the program's name
// first, passing over Qt's options and their values.
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText();

// "glomeron 0.1.0 (MIT License)"
QString versionLine();

} // namespace App
