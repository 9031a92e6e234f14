// glomeron: the window program. It creates Form1, which raises its Load
// event, shows it and runs the event loop until the window is closed.
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return App::run(argc, argv);
}
