// glomeron-render: the window's image without a window. Reads the slider
// positions from the command line, renders with the same pass as the window
// on the headless host, and writes the image atomically, or a sequence of
// them.
#include "cli/arguments.h"
#include "cli/commandline.h"
#include "cli/renderjob.h"
#include "safefile/standardoutput.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <exception>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void printError(const QString &message)
{
    const QByteArray line = "glomeron-render: " + Cli::printable(message).toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
}

int usageError(const QString &message)
{
    printError(message);
    std::fputs("Try 'glomeron-render --help' for the options and the values they take.\n", stderr);
    return ExitUsage;
}

// Help and the version go to standard output; a full disk or a closed
// output is a failure like any other.
int print(const QString &text, const char *what)
{
    if (const int failure = SafeFile::writeStandardOutput(text.toUtf8())) {
        printError(Cli::standardOutputFailure(QLatin1String(what), failure));
        return ExitFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QList<QByteArray> bytes;
    for (int i = 1; i < argc; ++i)
        bytes.append(QByteArray(argv[i]));
    const Cli::Arguments arguments = Cli::argumentsFromBytes(bytes);
    if (!arguments.problem.isEmpty())
        return usageError(arguments.problem);

    const Cli::CommandLine commandLine = Cli::parseCommandLine(arguments.texts);
    switch (commandLine.action) {
    case Cli::Action::Help:
        return print(Cli::usageText(), "the help");
    case Cli::Action::Version:
        return print(Cli::versionText(), "the version");
    case Cli::Action::UsageError:
        return usageError(commandLine.message);
    case Cli::Action::Render:
        break;
    }

    // A kernel fault would be a defect: report it instead of aborting
    try {
        return Cli::renderJob(commandLine, printError);
    } catch (const std::exception &fault) {
        printError(QStringLiteral("the render failed: %1").arg(QString::fromLocal8Bit(fault.what())));
        return ExitFailure;
    }
}
