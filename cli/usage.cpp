// What glomeron-render says about itself: --help and --version.
#include "cli/commandline.h"

namespace Cli {

// The name and the build's version joined by string-literal concatenation, so GLOMERON_VERSION
// must expand to a string literal.
QString softwareText()
{
    return QStringLiteral("glomeron-render " GLOMERON_VERSION);
}

QString versionText()
{
    // The text printed for --version: the same name and version, the licence and a closing
    // newline.
    return softwareText() + QStringLiteral(" (MIT License)\n");
}

// The help groups the options as texture, Sun, light and shading, output, size and frame
// sequences, then file-name rules, exit statuses and examples; its ranges, defaults and rules are
// text only, so changing how an option is read means changing this text to match, and its Sun time
// examples and years repeat SunTimeAllowed.
QString usageText()
{
    // A raw string literal keeps the line breaks, quotes and backslashes as written: the text
    // starts at "Usage:" right after the opening parenthesis and ends with the newline before the
    // closing delimiter, so the help ends in exactly one newline.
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
  --view-longitude DEG  the map's longitude at the centre of the view, in
                        degrees from -180 to 180 in steps of 0.01, such as
                        12.34 (default 0): 90 turns the globe so that 90
                        degrees east faces the viewer
  --view-latitude DEG   the map's latitude at the centre, in degrees from -90
                        to 90 in steps of 0.01 (default 0): 90 looks straight
                        down on the north pole, with the central meridian
                        running down
  --save-texture FILE   also write the 256 x 256 texture the map gave, for the
                        window's "load texture": PNG for a .png name, a bitmap
                        for .bmp or no extension. Not with --frames

The Sun (with --world-map):
  --sun-time TIME       light the globe from the Sun's direction at TIME: ISO
                        8601, e.g. 2026-12-21T12:00Z, 2026-12-21T12:00:00Z or
                        2026-12-21T13:00+01:00 (an offset is converted to UTC;
                        a time without a zone is refused), or now; 1900 to
                        2100. Only with --world-map; not with --latitude or
                        --longitude
  --night-map FILE      an equirectangular map of the night side (city
                        lights), any size, resampled as the world map is and
                        laid on the part of the globe the Sun does not light:
                        in full from the Sun 6 degrees below the horizon on,
                        fading out towards the terminator. Only with
                        --sun-time or --vary sun-time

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
  --format FMT          bmp, png, jpg, jpeg, gif or webp. Without it the
                        format follows OUTPUT's extension (.bmp, .png, .jpg,
                        .jpeg, .gif, .webp, any case); a name with no
                        extension is a bitmap, and any other extension is
                        refused. With it, an extension of another format is
                        refused, one that names no format is allowed. OUTPUT
                        "-" writes to standard output, as --format says or as
                        a bitmap (a PNG a frame for --frames)
  --transparent         PNG, GIF or WebP with transparency: every pixel whose
                        ray misses the sphere is fully transparent, every
                        other one opaque with the colour it has without the
                        option
  --quality Q           0 to 100: a JPEG's quality (95 without it), or a lossy
                        WebP at that quality (without it a WebP is lossless,
                        every pixel exact). Not for a bitmap, PNG or GIF
  --fps F               GIF and WebP: frames a second, 1 to 100 (default 25);
                        a GIF shows each frame for round(100 / F) hundredths
                        of a second, a WebP for round(1000 / F) milliseconds
  --loop N              GIF and WebP: how many times the animation plays,
                        stored in the file, 0 to 65535; 0 plays it for ever
                        (default 0)
  Every PNG carries the text chunks Software and Glomeron-Options: the
  options of a single run that makes the same image, the Sun's time as the
  instant in UTC (never now), each frame's its own. A GIF has at most 256
  colours a frame, chosen for each frame. A single image to a .gif or .webp
  name is a file of one frame.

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
  --frames N            render N frames, 2 to 100000, into one of:
                        - numbered files: OUTPUT holds exactly one number
                        field, %d or %0Nd with N from 1 to 9 (e.g.
                        globe-%03d.png), which each frame's number fills,
                        counting from 0; %% is a percent sign;
                        - one animated file: a .gif or .webp OUTPUT (or
                        --format gif or webp) without any %;
                        - standard output, OUTPUT "-": the frames one after
                        another as PNGs (BMP or JPEG with --format), for a
                        video tool; with --format gif or webp one animated
                        file. A reader that stops early ends the program
                        with status 1 and a line naming the last frame it
                        was sent whole.
                        Without --frames, % is an ordinary character
  --vary NAME=FROM:TO   what changes across the frames: latitude, longitude,
                        view-longitude, view-latitude, power, gamma or phong,
                        with FROM and TO values that option takes. The
                        position goes evenly from FROM at the first frame to
                        TO at the last, rounded half away from zero to the
                        option's step (a view to 0.01 degrees). Give it once
                        for each name that varies, and not together with that
                        name's own option. A view longitude that decreases
                        turns the globe as the Earth turns, the continents
                        moving from left to right.
                        sun-time=FROM/TO moves the Sun's time from FROM to TO
                        (two times as --sun-time takes them, a slash between),
                        in whole seconds rounded half away from zero
  --cycle               the frames make a loop: frame i of N takes
                        FROM + (TO - FROM) * i / N, so TO, which would repeat
                        the first frame, is never drawn;
                        --cycle --vary view-longitude=180:-180 is one whole
                        turn. Needs --vary
  --frame-range FIRST:LAST  render only frames FIRST to LAST (counting
                        from 0) of the N, each exactly as the whole run writes
                        it, so that several processes or machines can share a
                        long sequence. Only with numbered files

  -h, --help            show this help and exit
  --version             show the version and exit

File names are taken as UTF-8; a name whose bytes are not UTF-8 is refused.

Exit status: 0 when every image is written; 1 when a texture or map cannot
be read, a file cannot be written (the failing file is left as it was, and
frames written before it stay) or the reader of standard output stops
reading; 2 for a usage error, with nothing written.

Examples:
  glomeron-render --texture earth.bmp --longitude 30 --lens 1.5 sphere.png
  glomeron-render --world-map world.jpg --view-longitude 10 --view-latitude 30 \
      --transparent globe.png
  glomeron-render --world-map world.jpg --frames 72 --cycle \
      --vary view-longitude=180:-180 globe.webp
  glomeron-render --world-map world.jpg --frames 360 --cycle \
      --vary view-longitude=180:-180 - |
      ffmpeg -f image2pipe -framerate 30 -i - globe.mp4
  glomeron-render --world-map world.jpg --night-map night.jpg \
      --sun-time 2026-12-21T15:00Z --view-longitude 20 solstice.png
  glomeron-render --world-map world.jpg --night-map night.jpg --frames 24 \
      --vary sun-time=2026-06-21T00:00Z/2026-06-21T23:00Z day-%02d.png
)");
}

} // namespace Cli
