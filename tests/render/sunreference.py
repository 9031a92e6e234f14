#!/usr/bin/env python3
"""Prints the rows that tst_sunmodel.cpp compares with, computed by the
independent Python model of the arithmetic in tests/reference/model.py: the
subsolar point's double bits for a table of instants, the float32 bits of the
light for a view, and the night side's weight and bytes. Run it only to add or
change a case:
  python3 tests/render/sunreference.py
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'reference'))
import model  # noqa: E402

# (name, seconds since 1970, view longitude, view latitude), the view in
# hundredths of a degree
INSTANTS = [
    ('1900-01-01T00:00:00Z, the earliest', -2208988800, 0, 0),
    ('1901-06-22T03:28Z, a solstice', -2162579520, 18000, 9000),
    ('1950-09-23T14:44Z, an equinox', -608202960, -18000, -9000),
    ('1969-12-31T23:59:59Z', -1, 1300, -4700),
    ('1970-01-01T00:00:00Z', 0, -1300, 4700),
    ('1987-04-10T19:21:00Z', 545080860, 9000, 100),
    ('1992-10-13T00:00:00Z', 718934400, -9000, -100),
    ('2000-01-01T12:00:00Z', 946728000, 100, 2300),
    ('2000-03-20T07:35Z, an equinox', 953537700, 4500, 0),
    ('2024-06-20T20:51Z, a solstice', 1718916660, -16000, 2300),
    ('2026-02-11T12:00:00Z', 1770811200, 300, 0),
    ('2026-11-03T12:00:00Z', 1793707200, -400, -1500),
    ('2026-12-21T20:50Z, a solstice', 1797886200, 12300, -2300),
    ('2050-06-21T03:33Z, a solstice', 2539395180, -5700, 6600),
    ('2099-12-21T14:03Z, a solstice', 4101544980, 17900, -8900),
    ('2100-12-31T23:59:59Z, the latest', 4133980799, -17900, 8900),
    ('2026-03-20T14:46Z, an equinox', 1774017960, 1234, -4567),
    ('2031-08-02T06:00:00Z', 1943416800, -17999, 1),
]

COSINES = [1.0, 0.5, 2.0 ** -126, 0.0, -0.0, -2.0 ** -149, -0.001, -0.01, -0.0523, -0.1, -0.10452846,
           -0.10452847, -0.1046, -0.5, -1.0]

# (day byte, night byte, cosine)
BLENDS = [(0, 255, -0.03), (17, 200, -0.0523), (100, 90, -0.07), (200, 100, -0.09), (255, 255, -0.02),
          (3, 254, -0.10452846), (0, 1, -0.0522642), (0, 3, -0.0261), (10, 255, 0.0)]


def f32_hex(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def double_hex(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def main():
    print('// subsolarPointAsTheModel_data')
    for name, instant, view_longitude, view_latitude in INSTANTS:
        latitude, longitude = model.subsolar_point(instant)
        print(f'    QTest::newRow("{name}") << Q_INT64_C({instant}) << 0x{double_hex(latitude):016x}ull'
              f' << 0x{double_hex(longitude):016x}ull;')
    print('// lightAsTheModel_data')
    for name, instant, view_longitude, view_latitude in INSTANTS:
        light = model.sun_lightpos(model.subsolar_point(instant), view_longitude, view_latitude)
        print(f'    QTest::newRow("{name}, view {view_longitude / 100:g}/{view_latitude / 100:g}")'
              f' << Q_INT64_C({instant})'
              f' << {view_longitude} << {view_latitude}'
              + ''.join(f' << 0x{f32_hex(c):08x}u' for c in light) + ';')
    print('// nightWeightAsTheModel_data')
    for cosine in COSINES:
        c = model.f32(cosine)
        print(f'    QTest::newRow("{cosine!r}") << 0x{f32_hex(c):08x}u << 0x{double_hex(model.night_weight(c)):016x}ull;')
    print('// nightBlendAsTheModel_data')
    for day, night, cosine in BLENDS:
        c = model.f32(cosine)
        print(f'    QTest::newRow("{day}, {night}, {cosine!r}") << {day} << {night} << 0x{f32_hex(c):08x}u'
              f' << {model.night_channel(day, night, model.night_weight(c))};')


if __name__ == '__main__':
    main()
