#!/usr/bin/env python3
"""Measures the model's subsolar point against PyEphem (Debian's python3-ephem:
the Sun from VSOP87, the full nutation, and its own Delta T) at random instants
of 1900 ... 2100, and prints the largest differences. A measurement, not a
test: ctest does not run it, and nothing else needs PyEphem.
  python3 tests/reference/sunaccuracy.py [COUNT [SEED]]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402

try:
    import ephem
except ImportError:
    print('PyEphem is not installed (apt-get install python3-ephem)')
    sys.exit(77)

# PyEphem counts days from 1899-12-31T12:00:00Z; 1970-01-01 is day 25567.5
EPHEM_EPOCH_DAYS = 25567.5


def ephem_subsolar(unix_seconds):
    observer = ephem.Observer()
    observer.lon, observer.lat = '0', '0'
    observer.date = ephem.Date(EPHEM_EPOCH_DAYS + unix_seconds / 86400.0)
    sun = ephem.Sun(observer)
    longitude = math.degrees(float(sun.g_ra) - float(observer.sidereal_time()))
    return math.degrees(float(sun.g_dec)), (longitude + 180.0) % 360.0 - 180.0


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = random.Random(seed)
    worst_latitude = (0.0, None)
    worst_longitude = (0.0, None)
    for _ in range(count):
        instant = rng.randint(model.SUN_TIME_EARLIEST, model.SUN_TIME_LATEST)
        latitude, longitude = model.subsolar_point(instant)
        ephem_latitude, ephem_longitude = ephem_subsolar(instant)
        off_latitude = abs(latitude - ephem_latitude)
        off_longitude = abs((longitude - ephem_longitude + 180.0) % 360.0 - 180.0)
        worst_latitude = max(worst_latitude, (off_latitude, instant))
        worst_longitude = max(worst_longitude, (off_longitude, instant))
    print(f'{count} instants (seed {seed}): latitude within {worst_latitude[0]:.5f} degrees '
          f'(worst at {worst_latitude[1]} s), longitude within {worst_longitude[0]:.5f} degrees '
          f'(worst at {worst_longitude[1]} s)')


if __name__ == '__main__':
    main()
