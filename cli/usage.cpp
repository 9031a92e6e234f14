// What glomeron-render says about itself: --help and --version.
#include "cli/commandline.h"

namespace Cli {

QString softwareText()
{
    return QStringLiteral("glomeron-render " GLOMERON_VERSION);
}

QString versionText()
{
    return softwareText() + QStringLiteral(" (MIT License)\n");
}

QString usageText()
{
    return QStringLiteral(R"(Usage: glomeron-render [OPTIONS] OUTPUT

Renders the textured, lit sphere of Glomeron's window without a window and
writes the image, 256 x 256 unless --size says otherwise, to OUTPUT. The same
slider positions give the same image as the window, bit for bit.

The texture:
  --texture FILE        the picture wrapped onto the sphere (BMP, PNG, JPEG,
                        GIF, ...), drawn unscaled from its top-left corner into
                        a 256 x 256 box of dark teal (#004040); without it the
                        sphere shows only that colour
  --world-map FILE      an equirectangular map of the whole globe, any size
                        (longitude -180 to 180 left to right, latitude 90 to
                        -90 top to bottom), resampled into the texture box's
                        layout so that the hemisphere facing the viewer shows.
                        Not together with --texture
  --view-longitude DEG  the map's longitude at the centre of the view, whole
                        degrees from -180 to 180 (default 0): 90 turns the
                        globe so that 90 degrees east faces the viewer
  --view-latitude DEG   the map's latitude at the centre, whole degrees from
                        -90 to 90 (default 0): 90 looks straight down on the
                        north pole, with the central meridian running down
  --save-texture FILE   also write the 256 x 256 texture the map gave, for the
                        window's "load texture": PNG for a .png name, a bitmap
                        for .bmp or no extension. Not with --frames

The light and the shading (each takes exactly the values its slider holds):
  --power P             brightness, 0.00 to 10.00 in steps of 0.01
                        (default 1.00)
  --gamma G             gamma, 0.01 to 5.00 in steps of 0.01 (default 1.00)
  --phong E             shading exponent, 0.00 to 50.00 in steps of 0.01;
                        0 gives a flat disc (default 1.00)
  --latitude DEG        turns the light about the line of sight, whole degrees
                        from -180 to 180 (default 0)
  --longitude DEG       swings the light away from the viewer, whole degrees
                        from -180 to 180: 0 lights the front, 90 the side,
                        180 the back (default 0)
  --light-color RRGGBB  the light's colour in hexadecimal, red first
                        (default FFFFFF, white)
  --lens FACTOR         a perspective view with this lens factor, one of the
                        101 values of the window's focal-length slider:
                        1, 1.5, 2 ... 9.5 times 0.0001, 0.001, 0.01, 0.1 or 1,
                        and 10, 15 ... 60 (e.g. 0.00095, 0.1, 1, 1.5, 60);
                        without it the view is orthographic

The output:
  --format FMT          bmp, png, jpg or jpeg (JPEG at quality 95). Without
                        it the format follows OUTPUT's extension (.bmp, .png,
                        .jpg, .jpeg, any case); a name with no extension is a
                        bitmap, and any other extension is refused. With it,
                        an extension of another format is refused, one that
                        names no format is allowed. OUTPUT "-" writes to
                        standard output, as --format says or as a bitmap
  --transparent         PNG with an alpha channel: every pixel whose ray
                        misses the sphere is fully transparent, every other
                        one opaque with the colour it has without the option
  Every PNG carries the text chunks Software and Glomeron-Options: the
  options of a single run that makes the same image.

The size:
  --size SIZE           the image's size in pixels, N or WxH, 16 to 8192 each
                        side (default 256). The sphere is S = min(W, H)
                        pixels across, centred; beside it is background. The
                        texture box is S x S: a --texture is drawn unscaled
                        into it, a --world-map resampled into it, and
                        --save-texture writes it
  --antialias K         K x K rays a pixel, K from 1 to 8 (default 1); each
                        channel is the rounded mean of the rays' bytes
  --background RRGGBB   the colour of the rays that miss the sphere, red
                        first (default 000000, black). Not with --transparent
  --threads N           the threads an image of 512 x 512 pixels or more is
                        drawn on, 1 to 1024; by default the cores this process
                        may run on. The bytes never depend on it

A sequence of frames:
  --frames N            render N frames, 2 to 100000. OUTPUT must then hold
                        exactly one number field, %d or %0Nd with N from 1 to
                        9 (e.g. globe-%03d.png), which each frame's number
                        fills, counting from 0; %% is a percent sign. Without
                        --frames, % is an ordinary character
  --vary NAME=FROM:TO   what changes across the frames: latitude, longitude,
                        view-longitude, view-latitude, power, gamma or phong,
                        with FROM and TO values that option takes. The
                        position goes evenly from FROM at the first frame to
                        TO at the last, rounded half away from zero to the
                        option's step. Give it once for each name that
                        varies, and not together with that name's own option

  -h, --help            show this help and exit
  --version             show the version and exit

File names are taken as UTF-8; a name whose bytes are not UTF-8 is refused.

Exit status: 0 when every image is written; 1 when a texture or map cannot
be read or a file cannot be written (the failing file is left as it was, and
frames written before it stay); 2 for a usage error, with nothing written.

Examples:
  glomeron-render --texture earth.bmp --longitude 30 --lens 1.5 sphere.png
  glomeron-render --world-map world.jpg --view-longitude 10 --view-latitude 30 \
      --transparent globe.png
  glomeron-render --world-map world.jpg --frames 36 \
      --vary view-longitude=-180:170 turn-%02d.png
)");
}

} // namespace Cli
