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

// The options Qt's application and its platforms take from the command
// line, each with one dash or two. Those with a value take the next
// argument; the few that Qt also reads as "-name=value", and the flags, are
// whole in one argument.
const char *const QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "title", "icon", "name",
    "visual",
};
const char *const QtOptionsJoined[] = {"style=", "stylesheet=", "session=", "qmljsdebugger="};
const char *const QtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

// What Qt makes of one argument: none of its options, one that is whole,
// or one whose value is the next argument.
enum class QtOption { None, Alone, WithValue };

QtOption qtOption(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return QtOption::None;
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const char *flag : QtFlags)
        if (name == QLatin1String(flag))
            return QtOption::Alone;
    for (const char *joined : QtOptionsJoined)
        if (name.startsWith(QLatin1String(joined)))
            return QtOption::Alone;
    for (const char *option : QtOptionsWithValue)
        if (name == QLatin1String(option))
            return QtOption::WithValue;
    return QtOption::None;
}

} // namespace

CommandLine::Request earlyRequest(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != EndOfOptions; ++i) {
        // A value of Qt's is never a request, whatever it looks like
        if (qtOption(arguments[i]) == QtOption::WithValue) {
            ++i;
            continue;
        }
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

    // Qt's own options are Qt's: the rest is the program's
    QStringList own;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == EndOfOptions) {
            own.append(arguments.mid(i));
            break;
        }
        const QtOption option = i == 0 ? QtOption::None : qtOption(argument);
        if (option == QtOption::None) {
            own.append(argument);
            continue;
        }
        if (option == QtOption::WithValue && ++i == arguments.size()) {
            line.request = CommandLine::Request::UsageError;
            line.error = QStringLiteral("Missing value after '%1'.").arg(argument);
            return line;
        }
    }

    QCommandLineParser parser;
    // "-abc" is one unknown option, not three
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    parser.addPositionalArgument(QStringLiteral("picture"), QString(), QStringLiteral("[PICTURE]"));
    if (!parser.parse(own)) {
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
        "Qt's standard options, such as -platform NAME, -display NAME and -style NAME,\n"
        "are taken too. In the window, Ctrl+O loads a texture, Ctrl+S saves the\n"
        "sphere, F5 starts rendering and Ctrl+Q closes the window.\n"
        "glomeron-render renders the same image without a window.\n");
}

QString versionLine()
{
    return QStringLiteral("glomeron %1 (MIT License)").arg(QStringLiteral(PROJECT_VERSION_STRING));
}

} // namespace App
