// Loads a world map as glomeron-render does for a texture box of the side
// given, converts it for resampling, and says on standard error the size it
// was decoded at, so that a test can measure the peak memory of that load
// at box sizes the program's own options do not reach.
// Usage: maploadprobe SIDE MAP
#include "cli/worldmap.h"
#include "pictures/reading.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int side = std::atoi(argv[1]);
    Pictures::PictureLoad load = Pictures::loadPicture(QString::fromLocal8Bit(argv[2]), Cli::worldMapLimit(side));
    if (!load.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(load.error));
        return 1;
    }
    const QSize size = load.picture.size();
    const Cli::WorldMap map(std::move(load.picture));
    std::fprintf(stderr, "decoded %dx%d\n", size.width(), size.height());
    return 0;
}
