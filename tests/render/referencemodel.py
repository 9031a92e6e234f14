#!/usr/bin/env python3
"""Prints the checksums that tst_referenceimages.cpp compares with, computed by
the independent Python model of the arithmetic in tests/reference/model.py.
About a second a picture; run it only to add or change a case:
  python3 tests/render/referencemodel.py
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'reference'))
import model  # noqa: E402


def fnv1a(words, fmt):
    h = 0xcbf29ce484222325
    for word in words:
        for byte in struct.pack(fmt, *word):
            h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    texture = model.test_texture()
    images = [
        ('start-up, orthographic', dict()),
        ('start-up, lens 1', dict(lens=72)),
        ('costly, orthographic', dict(light=0x3080FF, gamma=37, phong=2500, lat=30, lon=40)),
        ('costly, lens 1.5', dict(light=0x3080FF, gamma=37, phong=2500, lat=30, lon=40, lens=73)),
        ('saturating', dict(gamma=1, power=1000)),
        ('lens 0.0001, flat, dim light', dict(light=0x123456, gamma=250, power=350, phong=0,
                                              lat=-100, lon=120, lens=0)),
        ('lens 60, Phong 50', dict(gamma=500, phong=5000, lat=10, lon=10, lens=100)),
        ('lens 0.015, odd values', dict(light=0xA0B0C0, gamma=77, power=777, phong=1234,
                                        lat=45, lon=45, lens=37)),
        ('light from the side, gamma 5', dict(gamma=500, power=1000, lat=90, lon=90)),
    ]
    for name, settings in images:
        image = model.render(texture, **settings)
        pixels = [(image[y][x],) for y in range(256) for x in range(256)]
        print('image   %-30s 0x%016x' % (name, fnv1a(pixels, '<i')))
    for name, focal in [('orthographic', None), ('lens 1', 72), ('lens 0.0001', 0), ('lens 0.015', 37),
                        ('lens 60', 100)]:
        uv = []
        model.render(texture, lens=focal, uv=uv)
        print('lookups %-30s 0x%016x' % (name, fnv1a(uv, '<ff')))


if __name__ == '__main__':
    main()
