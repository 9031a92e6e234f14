#include "app/startup.h"

#include "app/commandline.h"
#include "safefile/standardoutput.h"
#include "window/form1.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace App {

namespace {

const char *const NoDisplay =
    "glomeron: cannot open a display: set DISPLAY, or use glomeron-render without a window\n";

// A message Qt wrote while the application was being opened, kept until it
// is known whether the window system could be reached.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler heldHandler = nullptr;
std::vector<HeldMessage> heldMessages;

// Reads the system's font configuration on a thread of its own: the largest
// single cost before the first frame, and one that needs nothing of Qt.
// Qt's own reading, at the first caption, then finds it done.
class FontConfiguration
{
public:
    void startReading()
    {
        if (!reader.joinable())
            reader = std::thread([] { FcInit(); });
    }

    void waitUntilRead()
    {
        if (reader.joinable())
            reader.join();
    }

    ~FontConfiguration() { waitUntilRead(); }

private:
    std::thread reader;
};

FontConfiguration fontConfiguration;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt's last word when no platform can start is an abort advising to
    // reinstall: say what is really missing and end without a core dump
    if (type == QtFatalMsg) {
        std::fputs(NoDisplay, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

// Writes text to standard output; 0, or 1 with a line on standard error when
// it could not all be written (to a full disk, say).
int printOut(const QString &text)
{
    const int failure = SafeFile::writeStandardOutput(text.toLocal8Bit());
    if (failure == 0)
        return 0;
    std::fprintf(stderr, "glomeron: cannot write to standard output: %s\n", std::strerror(failure));
    return 1;
}

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

std::unique_ptr<QApplication> openApplication(int &argc, char **argv)
{
    // Read while Qt opens the display and the window makes its controls
    fontConfiguration.startReading();
    heldMessages.clear();
    heldHandler = qInstallMessageHandler(holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(heldHandler);
    // It could: pass on what Qt said meanwhile
    const auto text = [](const QByteArray &bytes) { return bytes.isNull() ? nullptr : bytes.constData(); };
    for (const HeldMessage &message : heldMessages) {
        const QMessageLogContext context(text(message.file), message.line, text(message.function),
                                         text(message.category));
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
    return application;
}

void startWindow(Form1 &window, const QString &picture)
{
    fontConfiguration.waitUntilRead();
    window.Show();
    // Before the first frame is painted, so that it shows the picture; a
    // message about a file that cannot be loaded shows over the window
    if (!picture.isEmpty())
        window.openPicture(picture);
}

int run(int &argc, char **argv)
{
    switch (earlyRequest(argumentList(argc, argv))) {
    case CommandLine::Request::Help:
        return printOut(helpText());
    case CommandLine::Request::Version:
        return printOut(versionLine() + QLatin1Char('\n'));
    default:
        break;
    }

    QApplication::setApplicationName(QStringLiteral("Glomeron"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_STRING));
    // Matches the installed glomeron.desktop, so a Wayland desktop shows the
    // entry's name and icon for the window
    QGuiApplication::setDesktopFileName(QStringLiteral("glomeron"));
    const std::unique_ptr<QApplication> application = openApplication(argc, argv);

    const CommandLine line = parseCommandLine(QCoreApplication::arguments());
    if (line.request == CommandLine::Request::UsageError) {
        std::fprintf(stderr, "glomeron: %s\nTry 'glomeron --help' for more information.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    }
    Form1 window;
    startWindow(window, line.picture);
    return QApplication::exec();
}

} // namespace App
