#!/usr/bin/env python3
"""An independent model of the render arithmetic: Python floats are binary64,
and every value the program stores as float32 is rounded here with struct.
It was written apart from the C++ code and gives the checksums that
tst_referenceimages.cpp compares with. About a second a picture; run it only
to add or change a case:  python3 tests/render/referencemodel.py
"""
import math
import struct


def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.inf if x > 0 else -math.inf

def color_from_long(c):
    c &= 0xFFFFFFFF
    r = f32(float(c & 0xFF) / 255.0)
    g = f32(float(f32((c & 0xFF00) / 256.0)) / 255.0)
    b = f32(float(f32((c & 0xFF0000) / 65536.0)) / 255.0)
    return (r, g, b)

def chan(v):
    if math.isnan(v) or v <= 0: return 0
    if v >= 1: return 255
    return int(round(v * 255.0))

def color_to_long(c):
    return chan(c[0]) + 256 * chan(c[1]) + 65536 * chan(c[2])

def normalize(v):
    x, y, z = v
    s = (x*x + y*y) + z*z
    L = math.pow(s, 0.5)
    k = f32(1.0 / L)
    return (f32(x*k), f32(y*k), f32(z*k))

def dot(a, b):
    return f32((a[0]*b[0] + a[1]*b[1]) + a[2]*b[2])

def arcsin(x):
    u = (-x)*x + 1.0
    return math.atan(x / math.sqrt(u))

C = (0.0, 0.0, 1.0); S = (1.0, 1.0, 1.0); R = 1.0

def intersect(o, d):
    ox, oy, oz = o; dx, dy, dz = d; cx, cy, cz = C; sx, sy, sz = S
    A = f32((dx*dx*sx + dy*dy*sy) + dz*dz*sz)
    s_ = (ox*dx*sx + oy*dy*sy) + oz*dz*sz
    t_ = (cx*dx*sx + cy*dy*sy) + cz*dz*sz
    B = f32(2.0*s_ - 2.0*t_)
    P = (ox*ox*sx + oy*oy*sy) + oz*oz*sz
    Q = (cx*ox*sx + cy*oy*sy) + cz*oz*sz
    Cc = P - 2.0*Q
    Cc = Cc + cx*cx*sx
    Cc = Cc + cy*cy*sy
    Cc = Cc + cz*cz*sz
    Cc = Cc - R*R
    Cc = f32(Cc)
    D = f32(B*B - 4.0*A*Cc)
    if D < 0: return (-1.0, -1.0)
    q = f32(math.pow(D, 0.5))
    return (f32((q - B) / (2.0*A)), f32((-B - q) / (2.0*A)))

def point_on_ray(o, d, t):
    return tuple(f32(d[i]*t + o[i]) for i in range(3))

def findzoom(f):
    z = 0.5; step = 0.5
    for i in range(51):
        t1, t2 = intersect((0.0, 0.0, -f), (z, 0.0, f))
        z = f32(z + step) if (t1 > 0 or t2 > 0) else f32(z - step)
        step = f32(step / 2.0)
    return z

def pidx(c):
    if not (-0.5 <= c <= 255.5): return -1
    i = round(c)  # half to even
    return i if 0 <= i < 256 else -1

def lens_factor(v):
    r = v % 18; q = v // 18
    return f32(math.pow(10.0, q - 3) * ((r + 2) / 20.0))

def lightpos(lat, lon):
    A = (f32(float(-lat)) / 180.0) * 3.1415
    B = (f32(float(lon)) / 180.0) * 3.1415
    ca = f32(math.cos(A)); sa = f32(math.sin(A)); cb = f32(math.cos(B)); sb = f32(math.sin(B))
    return (f32(sb*sa), f32(sb*ca), -cb)

def powf(base, e):
    return f32(math.pow(base, e))

def render(texture, light=0xFFFFFF, gamma=100, power=100, phong=100, lp=(0.0, 0.0, -1.0), lens=None, uv=None):
    """texture(i, j) -> colour long; lens: the lens factor, or None for
    orthographic; uv, if a list, receives every (u, v) looked up, in order."""
    lc = color_from_long(light)
    ge = f32(1.0 / (f32(float(gamma)) / 100.0))
    pw = f32(f32(float(power)) / 100.0)
    L = normalize(lp)
    f = lens if lens is not None else 1.0
    zoom = findzoom(f) if lens is not None else 0.0
    ph = f32(f32(float(phong)) / 100.0)
    out = [[0]*256 for _ in range(256)]
    for x in range(256):
        islens = lens is not None
        for y in range(256):
            a = (float(x) + float(x)) / 255.0 - 1.0
            b = (float(y) + float(y)) / 255.0 - 1.0
            if islens:
                o = (0.0, 0.0, -f); d = (f32(a*zoom), f32(b*zoom), f)
            else:
                o = (f32(a), f32(b), -1.0); d = (0.0, 0.0, 1.0)
            t1, t2 = intersect(o, d)
            if not (t1 > 0 or t2 > 0):
                out[y][x] = 0; continue
            if t1 < 0: t = t2
            elif t2 < 0: t = t1
            else: t = t2 if t2 < t1 else t1
            P = point_on_ray(o, d, t)
            N = (f32(P[0]-C[0]), f32(P[1]-C[1]), f32(P[2]-C[2]))
            s = dot(L, N)
            s = powf(s, ph) if s > 0 else 0.0
            u = f32((2.0*arcsin(P[0]) / 3.1415 + 1.0) * 127.5)
            v = f32((P[1] + 1.0) * 127.5)
            if uv is not None: uv.append((u, v))
            i, j = pidx(u), pidx(v)
            tex = color_from_long(texture(i, j) if i >= 0 and j >= 0 else -1)
            oc = [powf(lc[k]*tex[k]*s*pw, ge) for k in range(3)]
            out[y][x] = color_to_long(oc)
    return out


def fnv1a(words, fmt):
    h = 0xcbf29ce484222325
    for word in words:
        for byte in struct.pack(fmt, *word):
            h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def mixed_texture(i, j):
    return i | j << 8 | ((i * 7 + j * 13) & 255) << 16


def main():
    images = [
        ('start-up, orthographic', dict()),
        ('start-up, lens 1', dict(lens=1.0)),
        ('costly, orthographic', dict(light=0x3080FF, gamma=37, phong=2500, lp=lightpos(30, 40))),
        ('costly, lens 1.5', dict(light=0x3080FF, gamma=37, phong=2500, lp=lightpos(30, 40), lens=lens_factor(73))),
        ('saturating', dict(gamma=1, power=1000)),
        ('lens 0.0001, flat, dim light', dict(light=0x123456, gamma=250, power=350, phong=0,
                                              lp=lightpos(-100, 120), lens=lens_factor(0))),
        ('lens 60, Phong 50', dict(gamma=500, phong=5000, lp=lightpos(10, 10), lens=lens_factor(100))),
        ('lens 0.015, odd values', dict(light=0xA0B0C0, gamma=77, power=777, phong=1234,
                                        lp=lightpos(45, 45), lens=lens_factor(37))),
        ('light from the side, gamma 5', dict(gamma=500, power=1000, lp=lightpos(90, 90))),
    ]
    for name, settings in images:
        image = render(mixed_texture, **settings)
        pixels = [(image[y][x],) for y in range(256) for x in range(256)]
        print('image   %-30s 0x%016x' % (name, fnv1a(pixels, '<i')))
    for name, focal in [('orthographic', None), ('lens 1', 72), ('lens 0.0001', 0), ('lens 0.015', 37),
                        ('lens 60', 100)]:
        uv = []
        render(mixed_texture, lens=None if focal is None else lens_factor(focal), uv=uv)
        print('lookups %-30s 0x%016x' % (name, fnv1a(uv, '<ff')))


if __name__ == '__main__':
    main()
