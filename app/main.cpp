// glomeron: the window program. It creates Form1, which raises its Load
// event, shows it and runs the event loop until the window is closed.
#include "window/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glomeron"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_STRING));
    // Matches the installed glomeron.desktop, so a Wayland desktop shows the
    // entry's name and icon for the window
    QGuiApplication::setDesktopFileName(QStringLiteral("glomeron"));
    Form1 window;
    window.Show();
    return QApplication::exec();
}
