// How glomeron starts: the command line, the application, the window.
#pragma once

#include <QString>

#include <memory>

class Form1;
class QApplication;

namespace App {

// The whole program: answers --help and --version and refuses a wrong
// command line (status 2) before any display is opened, then opens the
// application, shows the window with the picture named, and runs until the
// window is closed.
int run(int &argc, char **argv);

// The application, with Qt's options taken from argc and argv. When no window
// system can be reached, says so in one line on standard error and ends the
// process with status 1, instead of Qt's abort. The system's font
// configuration is read meanwhile, on a thread that startWindow waits for.
std::unique_ptr<QApplication> openApplication(int &argc, char **argv);

// Shows the window, then loads `picture` as its texture unless it is empty:
// a picture that cannot be loaded is named on standard error at once and in
// a message box over the window once the window is on screen, and the
// window stays.
void startWindow(Form1 &window, const QString &picture);

} // namespace App
