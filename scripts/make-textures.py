#!/usr/bin/env python3
"""Makes the sample textures in examples/textures/.

    scripts/make-textures.py              # both textures
    scripts/make-textures.py grid         # only the grid
    scripts/make-textures.py earth        # only the Earth map

grid.bmp: a latitude-longitude grid, lines every 15 degrees, the prime
meridian red and the equator blue, each quarter of the globe in its own pale
tint. Needs nothing but python3.

earth.bmp: NASA's Blue Marble, resampled from the public-domain image that
Debian's package xplanet-images installs as
/usr/share/xplanet/images/earth.jpg. Needs that package and ImageMagick's
`convert` (package imagemagick) to decode the JPEG:

    apt-get install xplanet-images imagemagick

Both are 256 x 256, 24-bit Windows bitmaps, the format the window's "load
texture" dialog lists. The renderer reads texel (u, v) for the hit point P of
the unit sphere centred at (0, 0, 1), with
    u = (2 asin(P.x) / 3.1415 + 1) * 127.5,   v = (P.y + 1) * 127.5,
both rounded to the nearest texel. Each texel here is filled with what lies
under the sphere point that reads it: the map covers the front hemisphere,
longitude -90 (left) to +90 (right), north at the top, and row j sits at
latitude asin(1 - j / 127.5). Each texel averages 4 x 4 samples over its
footprint, so lines and coastlines stay smooth. The texels that no sphere
point reads, outside a lens-shaped region, are dark.
"""

import argparse
import math
import pathlib
import shutil
import struct
import subprocess
import sys

SIZE = 256
HALF_SIZE = 127.5
# The renderer's own value of pi: the mapping is inverted with it, not math.pi.
RENDER_PI = 3.1415
SUBSAMPLES = 4
EARTH_SOURCE = pathlib.Path("/usr/share/xplanet/images/earth.jpg")
# The source is reduced to 0.25 degree per pixel before resampling, about a
# third of a texel at the equator.
EARTH_DECODE_SIZE = (1440, 720)
# Texels that no point of the sphere reads; they show only in the texture box.
OUTSIDE_COLOR = (28, 30, 38)


def sphere_x(u):
    """P.x of the sphere points that read texture column u."""
    return math.sin((u / HALF_SIZE - 1.0) * RENDER_PI / 2.0)


def sphere_y(v):
    """P.y of the sphere points that read texture row v."""
    return v / HALF_SIZE - 1.0


def texel_to_lat_lon(u, v):
    """Latitude and longitude in degrees of the front sphere point that reads (u, v).

    A point just outside the disc maps to the rim, at longitude -90 or +90.
    """
    p_x = sphere_x(u)
    p_y = min(max(sphere_y(v), -1.0), 1.0)
    depth = math.sqrt(max(1.0 - p_x * p_x - p_y * p_y, 0.0))
    return math.degrees(math.asin(-p_y)), math.degrees(math.atan2(p_x, depth))


def nearest_to_zero(low, high):
    """The value of [low, high] nearest to 0."""
    return 0.0 if low <= 0.0 <= high else min(abs(low), abs(high))


def footprint_meets_disc(i, j):
    """Whether any sphere point reads texel (i, j): nearest rounding gives it the square i +- 0.5, j +- 0.5."""
    x = nearest_to_zero(sphere_x(i - 0.5), sphere_x(i + 0.5))
    y = nearest_to_zero(sphere_y(j - 0.5), sphere_y(j + 0.5))
    return x * x + y * y <= 1.0


def inside_disc(u, v):
    """Whether texture point (u, v) is read by a point of the sphere."""
    return sphere_x(u) ** 2 + sphere_y(v) ** 2 <= 1.0


def render_texture(color_at):
    """Rows of (r, g, b) tuples, top row first.

    A texel that the sphere reads averages SUBSAMPLES^2 samples of
    color_at(lat, lon) over the part of its footprint on the disc (all of
    it, mapped to the rim, when no sample falls on the disc); the others,
    which no render reads, take OUTSIDE_COLOR.
    """
    offsets = [(k + 0.5) / SUBSAMPLES - 0.5 for k in range(SUBSAMPLES)]
    rows = []
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            if not footprint_meets_disc(i, j):
                row.append(OUTSIDE_COLOR)
                continue
            samples = [(i + du, j + dv) for dv in offsets for du in offsets]
            on_disc = [sample for sample in samples if inside_disc(*sample)]
            total = [0.0, 0.0, 0.0]
            for u, v in on_disc or samples:
                color = color_at(*texel_to_lat_lon(u, v))
                for c in range(3):
                    total[c] += color[c]
            count = len(on_disc or samples)
            row.append(tuple(min(255, max(0, round(t / count))) for t in total))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    """Writes rows (top first) as an uncompressed 24-bit bottom-up Windows bitmap."""
    height = len(rows)
    width = len(rows[0])
    row_bytes = (width * 3 + 3) // 4 * 4
    pixel_bytes = row_bytes * height
    header = struct.pack("<2sIHHI", b"BM", 54 + pixel_bytes, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, pixel_bytes, 2835, 2835, 0, 0)
    data = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            data += bytes((b, g, r))
        data += bytes(row_bytes - width * 3)
    path.write_bytes(header + info + data)


# Grid colours.
QUARTER_TINTS = {
    (True, False): (246, 233, 196),   # north-west
    (True, True): (246, 214, 190),    # north-east
    (False, False): (206, 232, 204),  # south-west
    (False, True): (200, 220, 242),   # south-east
}
LINE_COLOR = (70, 74, 86)
PRIME_MERIDIAN_COLOR = (214, 32, 32)
EQUATOR_COLOR = (30, 70, 210)
LINE_SPACING = 15.0
LINE_HALF_WIDTH = 0.45
MARKED_HALF_WIDTH = 1.2
# Meridians other than the prime meridian stop here, before they crowd together.
MERIDIAN_LIMIT = 75.0


def meridian_distance(lat, lon, meridian):
    """Angular distance in degrees from (lat, lon) to the half great circle of longitude meridian."""
    return math.degrees(math.asin(min(1.0, math.cos(math.radians(lat)) * abs(math.sin(math.radians(lon - meridian))))))


def grid_color(lat, lon):
    """The grid's colour at a point of the front hemisphere."""
    if meridian_distance(lat, lon, 0.0) <= MARKED_HALF_WIDTH:
        return PRIME_MERIDIAN_COLOR
    if abs(lat) <= MARKED_HALF_WIDTH:
        return EQUATOR_COLOR
    nearest_meridian = round(lon / LINE_SPACING) * LINE_SPACING
    if abs(lat) <= MERIDIAN_LIMIT and meridian_distance(lat, lon, nearest_meridian) <= LINE_HALF_WIDTH:
        return LINE_COLOR
    nearest_parallel = round(lat / LINE_SPACING) * LINE_SPACING
    if abs(nearest_parallel) < 90.0 and abs(lat - nearest_parallel) <= LINE_HALF_WIDTH:
        return LINE_COLOR
    return QUARTER_TINTS[(lat > 0.0, lon > 0.0)]


def read_ppm(data):
    """Width, height and pixel bytes of a binary 8-bit PPM (P6)."""
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:]
    if len(pixels) < width * height * 3:
        raise ValueError("PPM pixel data is short")
    return width, height, pixels


def earth_color_function(source):
    """A colour function that samples the equirectangular map in source bilinearly."""
    width, height = EARTH_DECODE_SIZE
    decoded = subprocess.run(
        ["convert", str(source), "-resize", f"{width}x{height}!", "-depth", "8", "ppm:-"],
        check=True, capture_output=True).stdout
    width, height, pixels = read_ppm(decoded)

    def texel(x, y):
        offset = (y * width + x % width) * 3
        return pixels[offset], pixels[offset + 1], pixels[offset + 2]

    def color_at(lat, lon):
        # Map longitude -180..180 and latitude 90..-90 to pixel centres.
        x = (lon + 180.0) / 360.0 * width - 0.5
        y = min(max((90.0 - lat) / 180.0 * height - 0.5, 0.0), height - 1.0)
        x0, y0 = math.floor(x), min(math.floor(y), height - 2)
        fx, fy = x - x0, y - y0
        a, b = texel(x0, y0), texel(x0 + 1, y0)
        c, d = texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)
        return tuple((a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy
                     for k in range(3))

    return color_at


def main():
    parser = argparse.ArgumentParser(description="Makes the sample textures in examples/textures/.")
    parser.add_argument("textures", nargs="*", metavar="grid|earth",
                        help="which textures to make (default: both)")
    default_out = pathlib.Path(__file__).resolve().parent.parent / "examples" / "textures"
    parser.add_argument("--out", type=pathlib.Path, default=default_out,
                        help="folder to write into (default: examples/textures)")
    parser.add_argument("--earth-source", type=pathlib.Path, default=EARTH_SOURCE,
                        help=f"equirectangular Earth map, 2:1, Greenwich in the middle (default: {EARTH_SOURCE})")
    args = parser.parse_args()
    wanted = args.textures or ["grid", "earth"]
    for name in wanted:
        if name not in ("grid", "earth"):
            parser.error(f"unknown texture {name!r}: choose grid or earth")

    if "earth" in wanted:
        if not args.earth_source.is_file():
            sys.exit(f"make-textures: {args.earth_source} is missing; install it with: apt-get install xplanet-images")
        if shutil.which("convert") is None:
            sys.exit("make-textures: ImageMagick's convert is missing; install it with: apt-get install imagemagick")

    args.out.mkdir(parents=True, exist_ok=True)
    if "grid" in wanted:
        write_bmp(args.out / "grid.bmp", render_texture(grid_color))
        print(args.out / "grid.bmp")
    if "earth" in wanted:
        write_bmp(args.out / "earth.bmp", render_texture(earth_color_function(args.earth_source)))
        print(args.out / "earth.bmp")


if __name__ == "__main__":
    main()
