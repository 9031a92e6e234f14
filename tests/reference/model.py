#!/usr/bin/env python3
"""An independent model of Glomeron's image, written from the arithmetic rules
alone (double arithmetic, float32 where a value is stored), used to check the
C++ renderer bit for bit through glomeron-render.

Usage as a program:
  model.py check RENDERER WORKDIR   renders a set of settings with RENDERER and
                                    compares each image with this model
  model.py check-sizes RENDERER WORKDIR quick|all
                                    the same at other sizes, antialiased, with a
                                    background or transparent
  model.py check-sun                checks the model's Sun against its source's
                                    worked examples and the seasons
  model.py check-night RENDERER WORKDIR
                                    renders globes lit by the Sun with night
                                    maps with RENDERER and compares each image
                                    with this model
"""
from decimal import Decimal
import datetime
import math
import os
import struct
import subprocess
import sys

FLT_MAX = struct.unpack('<f', b'\xff\xff\x7f\x7f')[0]


def f32(x):
    """x rounded to float32, nearest with ties to even; beyond the range: inf."""
    if math.isinf(x) or math.isnan(x):
        return x
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.inf if x > 0 else -math.inf


def color_from_long(c):
    c &= 0xFFFFFFFF
    r = f32(float(c & 0xFF) / 255.0)
    g = f32(float((c & 0xFF00) / 256.0) / 255.0)
    b = f32(float((c & 0xFF0000) / 65536.0) / 255.0)
    return (r, g, b)


def channel_to_byte(ch):
    if math.isnan(ch) or ch <= 0.0:
        return 0
    if ch >= 1.0:
        return 255
    return min(255, int(round(ch * 255.0)))


def color_to_long(c):
    r, g, b = (channel_to_byte(ch) for ch in c)
    return r + 256 * g + 65536 * b


def normalize(v):
    x, y, z = v
    s = (x * x + y * y) + z * z
    length = math.pow(s, 0.5)
    k = f32(1.0 / length)
    return (f32(x * k), f32(y * k), f32(z * k))


def dot(a, b):
    return f32((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2])


def arcsin(x):
    u = (-x) * x + 1.0
    if u == 0.0:
        # A grazing ray at x = +-1: atan(+-1 / 0), the limit +-pi/2
        return math.copysign(math.pi / 2.0, x)
    return math.atan(x / math.sqrt(u))


CENTER = (0.0, 0.0, 1.0)
SCALE = (1.0, 1.0, 1.0)
RADIUS = 1.0


def intersect(o, d):
    cx, cy, cz = CENTER
    sx, sy, sz = SCALE
    ox, oy, oz = o
    dx, dy, dz = d
    a = f32((dx * dx * sx + dy * dy * sy) + dz * dz * sz)
    s = (ox * dx * sx + oy * dy * sy) + oz * dz * sz
    t = (cx * dx * sx + cy * dy * sy) + cz * dz * sz
    b = f32(2.0 * s - 2.0 * t)
    p = (ox * ox * sx + oy * oy * sy) + oz * oz * sz
    q = (cx * ox * sx + cy * oy * sy) + cz * oz * sz
    c = p - 2.0 * q
    c = c + cx * cx * sx
    c = c + cy * cy * sy
    c = c + cz * cz * sz
    c = c - RADIUS * RADIUS
    c = f32(c)
    disc = f32(b * b - 4.0 * a * c)
    if disc < 0.0:
        return (-1.0, -1.0)
    root = f32(math.pow(disc, 0.5))
    return (f32((root - b) / (2.0 * a)), f32((-b - root) / (2.0 * a)))


def findzoom(f):
    step = 0.5
    zoom = 0.5
    for _ in range(51):
        t1, t2 = intersect((0.0, 0.0, -f), (zoom, 0.0, f))
        zoom = f32(zoom + step) if (t1 > 0.0 or t2 > 0.0) else f32(zoom - step)
        step = f32(step / 2.0)
    return zoom


def lens_factor(v):
    r = v % 18
    q = v // 18
    return f32(math.pow(10.0, q - 3) * ((r + 2) / 20.0))


def lightpos(lat, lon):
    a = (float(f32(-lat)) / 180.0) * 3.1415
    b = (float(f32(lon)) / 180.0) * 3.1415
    cos_a, sin_a = f32(math.cos(a)), f32(math.sin(a))
    cos_b, sin_b = f32(math.cos(b)), f32(math.sin(b))
    return (f32(sin_b * sin_a), f32(sin_b * cos_a), -cos_b)


def point(texture, u, v):
    """Nearest pixel, halves to even; -1 outside the S x S box."""
    last = len(texture) - 1
    if not (-0.5 <= u <= last + 0.5 and -0.5 <= v <= last + 0.5):
        return -1
    x, y = round(u), round(v)
    if 0 <= x <= last and 0 <= y <= last:
        return texture[y][x]
    return -1


def trace(o, d, half, light_dir, phong_f, light_color, power_f, gamma_exp, texture, uv, night=None):
    """The colour long a ray sees, or None when it misses; `night`, a
    texture box like `texture`, is blended in where the light does not
    reach (night_blend)."""
    t1, t2 = intersect(o, d)
    if not (t1 > 0.0 or t2 > 0.0):
        return None
    if t1 < 0.0:
        t = t2
    elif t2 < 0.0:
        t = t1
    else:
        t = t2 if t2 < t1 else t1
    p = tuple(f32(d[i] * t + o[i]) for i in range(3))
    n = tuple(f32(p[i] - CENTER[i]) for i in range(3))
    cosine = dot(light_dir, n)
    s = f32(math.pow(cosine, phong_f)) if cosine > 0.0 else 0.0
    u = f32((2.0 * arcsin(p[0]) / 3.1415 + 1.0) * half)
    v = f32((p[1] + 1.0) * half)
    if uv is not None:
        uv.append((u, v))
    texel = color_from_long(point(texture, u, v))
    out = tuple(f32(math.pow(light_color[i] * texel[i] * s * power_f, gamma_exp)) for i in range(3))
    if night is not None:
        return night_blend(color_to_long(out), point(night, u, v), cosine)
    return color_to_long(out)


def render(texture, power=100, gamma=100, phong=100, lat=0, lon=0, light=0xFFFFFF, lens=None, uv=None,
           width=256, height=256, antialias=1, background=0, alpha=None, sun=None, night=None):
    """The image as rows of colour longs; `lens` is a focal-length slider
    position; `uv`, if a list, receives every (u, v) looked up, in order;
    `alpha`, if a list, receives the rows of opacities of a transparent
    image (and the colours are then the means over the rays that hit).
    The texture is S x S, S = min(width, height). `sun`, a light position
    (x, y, z) such as sun_lightpos gives, takes the place of the one `lat`
    and `lon` give; `night`, a texture box like `texture`, is blended in
    where that light does not reach (night_blend)."""
    light_color = color_from_long(light)
    gamma_exp = f32(1.0 / (float(f32(gamma)) / 100.0))
    power_f = f32(float(f32(power)) / 100.0)
    light_dir = normalize(sun if sun is not None else lightpos(lat, lon))
    f = lens_factor(lens) if lens is not None else 1.0
    zoom = findzoom(f) if lens is not None else 0.0
    phong_f = f32(float(f32(phong)) / 100.0)
    side = min(width, height)
    half = (side - 1) / 2.0
    k = antialias
    offsets = [(2 * i + 1 - k) / (2 * k) for i in range(k)]
    rays = k * k
    transparent = alpha is not None
    image = [[0] * width for _ in range(height)]
    if transparent:
        alpha[:] = [[0] * width for _ in range(height)]
    for x in range(width):
        xs = f32(x - (width - side) / 2.0)
        for y in range(height):
            ys = f32(y - (height - side) / 2.0)
            sums = [0, 0, 0]
            hits = 0
            for j in range(k):
                cy = f32(ys + offsets[j])
                b = (cy + cy) / (side - 1) - 1.0
                for i in range(k):
                    cx = f32(xs + offsets[i])
                    a = (cx + cx) / (side - 1) - 1.0
                    if lens is not None:
                        o = (0.0, 0.0, -f)
                        d = (f32(a * zoom), f32(b * zoom), f)
                    else:
                        o = (f32(a), f32(b), -1.0)
                        d = (0.0, 0.0, 1.0)
                    c = trace(o, d, half, light_dir, phong_f, light_color, power_f, gamma_exp, texture, uv, night)
                    if c is None:
                        if transparent:
                            continue
                        c = background
                    else:
                        hits += 1
                    for ch in range(3):
                        sums[ch] += (c >> (8 * ch)) & 0xFF
            if transparent:
                count = hits
                alpha[y][x] = (hits * 255 + rays // 2) // rays
            else:
                count = rays
            if count:
                image[y][x] = sum(((sums[ch] + count // 2) // count) << (8 * ch) for ch in range(3))
    return image


def write_bmp24(path, rows):
    """rows of colour longs to a bottom-up 24-bit bitmap."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for c in row:
            line += bytes(((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF))
        line += b'\0' * (stride - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + data)


def read_bmp24(path):
    with open(path, 'rb') as f:
        blob = f.read()
    offset = struct.unpack_from('<I', blob, 10)[0]
    width, height = struct.unpack_from('<ii', blob, 18)
    bits = struct.unpack_from('<H', blob, 28)[0]
    if bits != 24:
        raise ValueError(f'{path}: {bits}-bit, expected 24')
    stride = (width * 3 + 3) & ~3
    rows = []
    for j in range(abs(height)):
        line = offset + j * stride
        rows.append([blob[line + 3 * i + 2] | blob[line + 3 * i + 1] << 8 | blob[line + 3 * i] << 16
                     for i in range(width)])
    if height > 0:
        rows.reverse()
    return rows


def test_texture(side=256):
    """A texture whose pixels differ: red = column, green = row (each modulo
    256), blue mixes both."""
    return [[(x & 0xFF) | (y & 0xFF) << 8 | ((x * 7 + y * 13) & 0xFF) << 16 for x in range(side)]
            for y in range(side)]


def read_png_rgba(path):
    """An 8-bit RGB or RGBA PNG's rows of (colour long, alpha)."""
    import zlib
    with open(path, 'rb') as f:
        blob = f.read()
    pos, idat, header = 8, b'', None
    while pos < len(blob):
        length, kind = struct.unpack_from('>I4s', blob, pos)
        body = blob[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour not in (2, 6):
        raise ValueError(f'{path}: depth {depth}, colour type {colour}')
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                near = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + near) & 0xFF
        rows.append([(line[n] | line[n + 1] << 8 | line[n + 2] << 16,
                      line[n + 3] if channels == 4 else 255) for n in range(0, stride, channels)])
        previous = line
    return rows


CASES = [
    dict(),
    dict(lens=72),
    dict(power=250, gamma=37, phong=2500, light=0x3080FF, lat=35, lon=-50),
    dict(power=1000, gamma=1, phong=0),
    dict(power=150, gamma=240, phong=1, lat=-120, lon=170, lens=0),
    dict(power=87, gamma=500, phong=5000, lat=180, lon=91, lens=100, light=0x010203),
    dict(power=333, gamma=123, phong=77, lat=-1, lon=-179, lens=17),
    dict(power=100, gamma=100, phong=100, lat=90, lon=90, lens=54, light=0xFF00FF),
]


def cli_arguments(case):
    args = []
    for key, option in (('power', '--power'), ('gamma', '--gamma'), ('phong', '--phong')):
        if key in case:
            args += [option, f"{case[key] / 100:.2f}"]
    if 'lat' in case:
        args += ['--latitude', str(case['lat'])]
    if 'lon' in case:
        args += ['--longitude', str(case['lon'])]
    if 'light' in case:
        c = case['light']
        args += ['--light-color', f"{c & 0xFF:02X}{(c >> 8) & 0xFF:02X}{(c >> 16) & 0xFF:02X}"]
    if 'lens' in case:
        r, q = case['lens'] % 18, case['lens'] // 18
        args += ['--lens', str(Decimal(r + 2) / 2 * Decimal(10) ** (q - 4))]
    return args


# Sizes, antialiasing and the background: (width, height, K, settings,
# background, transparent). The everyday set is small; the whole set takes
# minutes in Python.
SIZE_CASES_QUICK = [
    (16, 16, 1, dict(), None, False),
    (16, 16, 2, dict(lens=72), None, False),
    (17, 17, 3, dict(power=250, gamma=37, phong=2500, light=0x3080FF, lat=35, lon=-50), 0x102030, False),
    (17, 23, 4, dict(lat=-1, lon=-179, lens=17), None, True),
    (31, 20, 2, dict(), None, True),
    (21, 33, 1, dict(power=150, gamma=240, phong=1, lat=-120, lon=170, lens=0), 0xFFFFFF, False),
]
SIZE_CASES_ALL = [
    (255, 255, 1, dict(), None, False),
    (255, 255, 1, dict(lens=72), None, False),
    (300, 200, 1, dict(power=333, gamma=123, phong=77, lat=-1, lon=-179), None, False),
    (301, 200, 2, dict(lens=54), 0x00FF00, False),
    (97, 301, 3, dict(), None, True),
    (97, 301, 4, dict(lens=100), None, False),
    (64, 64, 4, dict(power=87, gamma=500, phong=5000, lat=180, lon=91, lens=100, light=0x010203), None, True),
]


def check_sizes(renderer, workdir, cases):
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    for number, (width, height, k, case, background, transparent) in enumerate(cases):
        side = min(width, height)
        texture = test_texture(side)
        texture_path = os.path.join(workdir, f'texture{number}.bmp')
        write_bmp24(texture_path, texture)
        out = os.path.join(workdir, f'size{number}.' + ('png' if transparent else 'bmp'))
        args = [renderer, '--texture', texture_path, '--size', f'{width}x{height}', '--antialias', str(k)]
        args += cli_arguments(case)
        if background is not None:
            args += ['--background', f'{background & 0xFF:02X}{(background >> 8) & 0xFF:02X}{background >> 16:02X}']
        if transparent:
            args += ['--transparent']
        subprocess.run(args + [out], check=True)
        alpha = [] if transparent else None
        expected = render(texture, width=width, height=height, antialias=k,
                          background=background or 0, alpha=alpha, **case)
        if transparent:
            got_pairs = read_png_rgba(out)
            got = [[c for c, _ in row] for row in got_pairs]
            got_alpha = [[a for _, a in row] for row in got_pairs]
        else:
            got = read_bmp24(out)
            got_alpha = None
        what = f'{width}x{height} K={k} {case} background={background} transparent={transparent}'
        if len(got) != height or len(got[0]) != width:
            failures += 1
            print(f'{what}: the image is {len(got[0])}x{len(got)}')
            continue
        wrong = [(x, y) for y in range(height) for x in range(width)
                 if got[y][x] != expected[y][x] or (transparent and got_alpha[y][x] != alpha[y][x])]
        if wrong:
            failures += 1
            x, y = wrong[0]
            print(f'{what}: {len(wrong)} pixels differ, first at ({x}, {y}): 0x{got[y][x]:06X} '
                  f'instead of 0x{expected[y][x]:06X}' +
                  (f', alpha {got_alpha[y][x]} instead of {alpha[y][x]}' if transparent else ''))
        else:
            print(f'{what}: identical')
    print(f'{len(cases) - failures} passed, {failures} failed')
    return failures == 0


def same_image(description, got, expected, note=''):
    """Whether two images are the same, pixel by pixel; says which."""
    height, width = len(expected), len(expected[0])
    if len(got) != height or len(got[0]) != width:
        print(f'{description}: the image is {len(got[0])}x{len(got)}, expected {width}x{height}')
        return False
    wrong = [(x, y) for y in range(height) for x in range(width) if got[y][x] != expected[y][x]]
    if wrong:
        x, y = wrong[0]
        print(f'{description}: {len(wrong)} pixels differ, first at ({x}, {y}): '
              f'0x{got[y][x]:06X} instead of 0x{expected[y][x]:06X}')
        return False
    print(f'{description}: identical{note}')
    return True


def check(renderer, workdir):
    os.makedirs(workdir, exist_ok=True)
    texture = test_texture()
    texture_path = os.path.join(workdir, 'texture.bmp')
    write_bmp24(texture_path, texture)
    failures = 0
    for number, case in enumerate(CASES):
        out = os.path.join(workdir, f'case{number}.bmp')
        args = [renderer, '--texture', texture_path] + cli_arguments(case) + [out]
        subprocess.run(args, check=True)
        if not same_image(f'case {case}', read_bmp24(out), render(texture, **case)):
            failures += 1
    print(f'{len(CASES) - failures} passed, {failures} failed')
    return failures == 0



# ---------------------------------------------------------------------------
# The Sun: where it stands over the Earth at a UTC instant, its light in the
# pass's frame, and the blend of the night side. Double throughout (Python's
# float), the C library's sin, cos, atan2, asin and fmod (Python's math
# module calls them), pi = 3.141592653589793; each operation rounded as it is
# written, products and sums from the left.

PI = 3.141592653589793
J2000_UNIX = 946728000          # 2000-01-01T12:00:00Z in seconds since 1970
SUN_TIME_EARLIEST = -2208988800  # 1900-01-01T00:00:00Z
SUN_TIME_LATEST = 4133980799     # 2100-12-31T23:59:59Z


def to_radians(degrees):
    return degrees * PI / 180.0


def to_degrees(radians):
    return radians * 180.0 / PI


def days_since_j2000(unix_seconds):
    """Days from 2000-01-01T12:00:00Z; the difference exact, the quotient
    rounded once."""
    return float(unix_seconds - J2000_UNIX) / 86400.0


def solar_coordinates(unix_seconds):
    """The Sun's apparent place and Greenwich sidereal time, in degrees:
    Meeus, Astronomical Algorithms (2nd ed. 1998), chapter 25's formulas of
    lower accuracy (22.2 for the mean obliquity) and 12.4 for the sidereal
    time, with UTC taken for both dynamical and universal time."""
    d = days_since_j2000(unix_seconds)
    t = d / 36525.0
    # The Sun's geometric mean longitude and mean anomaly
    l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t
    m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t
    m_rad = to_radians(math.fmod(m, 360.0))
    # The equation of the centre, and the true longitude
    c = ((1.914602 - 0.004817 * t - 0.000014 * t * t) * math.sin(m_rad)
         + (0.019993 - 0.000101 * t) * math.sin(2.0 * m_rad)
         + 0.000289 * math.sin(3.0 * m_rad))
    true_longitude = l0 + c
    # The apparent longitude: aberration and the nutation's main term
    omega_rad = to_radians(math.fmod(125.04 - 1934.136 * t, 360.0))
    apparent = math.fmod(true_longitude - 0.00569 - 0.00478 * math.sin(omega_rad), 360.0)
    # The true obliquity of the ecliptic
    mean_obliquity = (84381.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t * t * t) / 3600.0
    obliquity = mean_obliquity + 0.00256 * math.cos(omega_rad)
    # Right ascension and declination
    lam = to_radians(apparent)
    eps = to_radians(obliquity)
    alpha = math.atan2(math.cos(eps) * math.sin(lam), math.cos(lam))
    delta = math.asin(math.sin(eps) * math.sin(lam))
    # Greenwich mean sidereal time, and the apparent one
    mean_sidereal = math.fmod(280.46061837 + 360.98564736629 * d + 0.000387933 * t * t
                              - t * t * t / 38710000.0, 360.0)
    nutation = -0.00478 * math.sin(omega_rad)
    return dict(apparent_longitude=apparent, obliquity=obliquity,
                right_ascension=to_degrees(alpha), declination=to_degrees(delta),
                mean_sidereal_time=mean_sidereal,
                apparent_sidereal_time=mean_sidereal + nutation * math.cos(eps))


def subsolar_point(unix_seconds):
    """(latitude, longitude) in degrees where the Sun stands overhead; the
    longitude in (-180, 180]."""
    sun = solar_coordinates(unix_seconds)
    longitude = math.fmod(sun['right_ascension'] - sun['apparent_sidereal_time'], 360.0)
    if longitude > 180.0:
        longitude = longitude - 360.0
    elif longitude <= -180.0:
        longitude = longitude + 360.0
    return (sun['declination'], longitude)


def view_axes(view_longitude, view_latitude):
    """The globe's coordinates (towards 0/0, towards 0/90E, towards the north
    pole) of the viewer's right, up and line of sight back to the viewer, for
    a view centred on a place given in whole hundredths of a degree: each
    becomes degrees in one division by 100 (exact for whole degrees)."""
    lam = (float(view_longitude) / 100.0) * PI / 180.0
    phi = (float(view_latitude) / 100.0) * PI / 180.0
    cos_lam, sin_lam = math.cos(lam), math.sin(lam)
    cos_phi, sin_phi = math.cos(phi), math.sin(phi)
    right = (-sin_lam, cos_lam, 0.0)
    up = (-sin_phi * cos_lam, -sin_phi * sin_lam, cos_phi)
    back = (cos_phi * cos_lam, cos_phi * sin_lam, sin_phi)
    return right, up, back


def sun_lightpos(subsolar, view_longitude, view_latitude):
    """The unit vector from the globe's centre towards the subsolar point in
    the pass's frame (x right, y down, z away from the viewer), each
    component rounded once to float32; w = 0 is left out. The view is in
    hundredths of a degree, as view_axes takes it."""
    latitude, longitude = subsolar
    phi = to_radians(latitude)
    lam = to_radians(longitude)
    place = (math.cos(phi) * math.cos(lam), math.cos(phi) * math.sin(lam), math.sin(phi))
    right, up, back = view_axes(view_longitude, view_latitude)

    def along(axis):
        return (place[0] * axis[0] + place[1] * axis[1]) + place[2] * axis[2]

    return (f32(along(right)), f32(-along(up)), f32(-along(back)))


TWILIGHT_SINE = math.sin(6.0 * PI / 180.0)


def night_weight(cosine):
    """How much of the night map shows where the light meets the surface at
    this cosine (a float32): 0 on the lit side and at the terminator, 1 from
    6 degrees below the horizon on, linear in the cosine between."""
    w = -cosine / TWILIGHT_SINE
    if not w > 0.0:
        return 0.0
    return 1.0 if w > 1.0 else w


def night_channel(day, night, weight):
    """day + the night byte times the weight rounded half to even, at most 255."""
    return min(255, day + round(night * weight))


def night_blend(day, night, cosine):
    """A pixel's colour long with the night texel's (-1, outside the box, is
    white) blended into each channel at this cosine."""
    weight = night_weight(cosine)
    pixel = 0
    for shift in (0, 8, 16):
        pixel |= night_channel((day >> shift) & 0xFF, (night >> shift) & 0xFF, weight) << shift
    return pixel


def iso_utc(unix_seconds):
    return datetime.datetime.fromtimestamp(unix_seconds, datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')


# Uniform day and night maps give uniform texture boxes whatever the view,
# so the model needs no resampling: each case is (day colour, night colour,
# instant, view longitude, view latitude, the other settings, and the image's
# (width, height, K, background) when it is not 256 x 256 with one ray).
NIGHT_CASES = [
    (0x000000, 0xFFFFFF, 1773997200, -43, 0, dict(), None),
    (0x000000, 0xFFFFFF, 1797865200, 135, 23, dict(lens=72), None),
    (0x406080, 0xFFC030, 1782043200, 90, 60, dict(power=150, gamma=140, phong=250, light=0xC0E0FF), None),
    (0xFFFFFF, 0x102030, 4133980799, -180, -90, dict(lens=80, gamma=37), None),
    (0x808080, 0xFFFFFF, -2208988800, 17, -61, dict(phong=0, power=1000), None),
    (0x000000, 0xFFFFFF, 1773997200, -43, 0, dict(), (64, 48, 3, None)),
    (0x406080, 0xFFC030, 1782043200, 90, 60, dict(lens=72, gamma=140), (41, 57, 2, 0x102030)),
    (0x808080, 0xFFFFFF, 1797865200, 135, 23, dict(power=150), (300, 200, 1, None)),
    (0x000000, 0xFFFFFF, 1766318400, 100, 0, dict(lens=17), (33, 33, 4, 0x0000FF)),
]


def check_night(renderer, workdir):
    """Renders world maps of one colour lit by the Sun with night maps of one
    colour with RENDERER, and compares every pixel with this model."""
    os.makedirs(workdir, exist_ok=True)
    failures = 0
    for number, (day, night, instant, view_longitude, view_latitude, case, frame) in enumerate(NIGHT_CASES):
        width, height, k, background = frame or (256, 256, 1, None)
        side = min(width, height)
        day_path = os.path.join(workdir, f'day{number}.bmp')
        night_path = os.path.join(workdir, f'night{number}.bmp')
        write_bmp24(day_path, [[day] * 8 for _ in range(4)])
        write_bmp24(night_path, [[night] * 8 for _ in range(4)])
        out = os.path.join(workdir, f'night{number}-image.bmp')
        args = [renderer, '--world-map', day_path, '--night-map', night_path, '--sun-time', iso_utc(instant),
                '--view-longitude', str(view_longitude), '--view-latitude', str(view_latitude)]
        if frame:
            args += ['--size', f'{width}x{height}', '--antialias', str(k)]
        if background is not None:
            args += ['--background', f'{background & 0xFF:02X}{(background >> 8) & 0xFF:02X}{background >> 16:02X}']
        subprocess.run(args + cli_arguments(case) + [out], check=True)
        got = read_bmp24(out)
        # The cases' views are whole degrees; the light takes hundredths
        sun = sun_lightpos(subsolar_point(instant), view_longitude * 100, view_latitude * 100)
        expected = render([[day] * side] * side, sun=sun, night=[[night] * side] * side, width=width, height=height,
                          antialias=k, background=background or 0, **case)
        night_side = sum(1 for row_got, row in zip(got, expected) for g, e in zip(row_got, row) if e != 0 and g == night)
        description = (f'day {day:06X}, night {night:06X} at {iso_utc(instant)} from {view_longitude}/{view_latitude} '
                       f'{case} {width}x{height} K={k}')
        if not same_image(description, got, expected, f' ({night_side} pixels show the night map in full)'):
            failures += 1
    print(f'{len(NIGHT_CASES) - failures} passed, {failures} failed')
    return failures == 0


def check_sun():
    """The model's Sun against its source's worked examples and against the
    seasons; True when every check holds."""
    failures = []

    def expect(name, value, wanted, tolerance):
        difference = math.fmod(value - wanted + 540.0, 360.0) - 180.0
        if not abs(difference) <= tolerance:
            failures.append(f'{name}: {value!r}, expected {wanted} +- {tolerance}')

    # Meeus's example 25.a (1992 October 13.0), to half a unit of its last
    # digit (the longitude to 0.00002: the book sums L0 and C rounded), and
    # 12.a, 12.b (1987 April 10, 0h and 19h21m), to half a unit of the last
    # digit of its hours, minutes and seconds (0.00005 s)
    sun = solar_coordinates(718934400)
    expect('25.a apparent longitude', sun['apparent_longitude'], 199.90895, 0.00002)
    expect('25.a obliquity', sun['obliquity'], 23.43999, 0.000005)
    expect('25.a right ascension', sun['right_ascension'], 198.38083, 0.000005)
    expect('25.a declination', sun['declination'], -7.78507, 0.000005)
    seconds = 0.00005 * 15.0 / 3600.0
    expect('12.a sidereal time', solar_coordinates(545011200)['mean_sidereal_time'],
           (13 + 10 / 60 + 46.3668 / 3600) * 15.0, seconds)
    expect('12.b sidereal time', solar_coordinates(545080860)['mean_sidereal_time'],
           (8 + 34 / 60 + 57.0896 / 3600) * 15.0, seconds)

    # Equinoxes and solstices of 2000, 2026 and 2050, to the minute (UTC)
    seasons = [(953537700, 0.0), (961552080, 23.44), (969643680, 0.0), (977405820, -23.44),
               (1774017960, 0.0), (1782030300, 23.44), (1790121900, 0.0), (1797886200, -23.44),
               (2531384340, 0.0), (2539395180, 23.44), (2547487680, 0.0), (2555253480, -23.44)]
    for instant, declination in seasons:
        expect(f'declination at {instant}', subsolar_point(instant)[0], declination, 0.02)

    # Noon in Greenwich: the Sun within 4.5 degrees of its meridian every day of 2026
    for day in range(365):
        instant = 1767268800 + 86400 * day
        expect(f'longitude at {instant}', subsolar_point(instant)[1], 0.0, 4.5)
    # ... west of it on 3 November (the Sun 16 min 25 s ahead of the clock),
    # east on 11 February (14 min 15 s behind), within 12 s
    expect('longitude on 3 November', subsolar_point(1793707200)[1], -(16 + 25 / 60) / 4.0, 0.05)
    expect('longitude on 11 February', subsolar_point(1770811200)[1], (14 + 15 / 60) / 4.0, 0.05)

    # The night side: nothing on the lit side, all from 6 degrees below on
    for cosine, weight in [(1.0, 0.0), (0.0, 0.0), (-0.0, 0.0), (f32(-0.2), 1.0), (-1.0, 1.0)]:
        if night_weight(cosine) != weight:
            failures.append(f'night weight at {cosine}: {night_weight(cosine)}, expected {weight}')

    for failure in failures:
        print(failure)
    print(f'the Sun: {len(failures)} checks failed')
    return not failures

if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'check':
        sys.exit(0 if check(sys.argv[2], sys.argv[3]) else 1)
    if len(sys.argv) == 5 and sys.argv[1] == 'check-sizes' and sys.argv[4] in ('quick', 'all'):
        chosen = SIZE_CASES_QUICK if sys.argv[4] == 'quick' else SIZE_CASES_QUICK + SIZE_CASES_ALL
        sys.exit(0 if check_sizes(sys.argv[2], sys.argv[3], chosen) else 1)
    if len(sys.argv) == 4 and sys.argv[1] == 'check-night':
        sys.exit(0 if check_night(sys.argv[2], sys.argv[3]) else 1)
    if len(sys.argv) == 2 and sys.argv[1] == 'check-sun':
        sys.exit(0 if check_sun() else 1)
    print(__doc__)
    sys.exit(2)
