#include "app/commandline.h"

#include <QCommandLineParser>

namespace App {

namespace {

const QString EndOfOptions = QStringLiteral("--");

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

bool isVersion(const QString &argument)
{
    return argument == QLatin1String("--version");
}

} // namespace

CommandLine::Request earlyRequest(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != EndOfOptions; ++i) {
        if (isHelp(arguments[i]))
            return CommandLine::Request::Help;
        if (isVersion(arguments[i]))
            return CommandLine::Request::Version;
    }
    return CommandLine::Request::Window;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    const CommandLine::Request early = earlyRequest(arguments);
    if (early != CommandLine::Request::Window) {
        line.request = early;
        return line;
    }

    QCommandLineParser parser;
    // "-abc" is one unknown option, not three
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    parser.addPositionalArgument(QStringLiteral("picture"), QString(), QStringLiteral("[PICTURE]"));
    if (!parser.parse(arguments)) {
        line.request = CommandLine::Request::UsageError;
        line.error = parser.errorText();
        return line;
    }
    const QStringList pictures = parser.positionalArguments();
    if (pictures.size() > 1) {
        line.request = CommandLine::Request::UsageError;
        line.error = QStringLiteral("one picture at most, not %1").arg(pictures.size());
        return line;
    }
    if (!pictures.isEmpty())
        line.picture = pictures.constFirst();
    return line;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: glomeron [OPTION]... [PICTURE]\n"
        "Ray-trace a textured, lit sphere in a window.\n"
        "\n"
        "PICTURE, when given, is loaded as the sphere's texture, as \"load texture\"\n"
        "loads it; a picture dropped on the window is loaded the same way.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "\n"
        "Qt's standard options, such as -platform NAME and -style NAME, are taken\n"
        "too. glomeron-render renders the same image without a window.\n");
}

QString versionLine()
{
    return QStringLiteral("glomeron %1 (MIT License)").arg(QStringLiteral(PROJECT_VERSION_STRING));
}

} // namespace App
