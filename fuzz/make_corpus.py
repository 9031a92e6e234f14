#!/usr/bin/env python3
"""Writes the seed corpus of the picture fuzz target into fuzz/corpus/: one
tiny picture of each kind the texture loader meets (palette bitmaps of 1, 4
and 8 bits, RLE4 and RLE8 with every escape, RLE4 promising a large picture,
RLE8 marked top-down, 16-, 24- and 32-bit bitmaps with and without bit
masks, top-down bitmaps, a bitmap whose pixel offset points into its header,
whole and cut short, a PNG with transparency and a GIF with a transparent
colour). Run it again only to change the seeds."""

import os
import struct
import zlib

WIDTH, HEIGHT = 5, 3
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

PALETTE = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 160, 0), (0, 0, 255),
           (255, 255, 0), (0, 255, 255), (128, 64, 32)]


def index_at(x, y, colours):
    return (x + 2 * y) % colours


def rgb_at(x, y):
    return PALETTE[index_at(x, y, len(PALETTE))]


def pad4(row):
    return row + b"\0" * (-len(row) % 4)


def bitmap(bpp, rows, palette=(), compression=0, top_down=False, masks=(), offset=None,
           size=(WIDTH, HEIGHT)):
    """rows: the pixel data exactly as stored in the file, top row first
    unless the caller already encoded it (RLE)."""
    if compression in (1, 2):
        data = rows
    else:
        ordered = rows if top_down else list(reversed(rows))
        data = b"".join(pad4(r) for r in ordered)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    mask_table = b"".join(struct.pack("<I", m) for m in masks)
    data_start = 14 + 40 + len(mask_table) + len(colour_table)
    offset = data_start if offset is None else offset
    header = struct.pack("<2sIHHI", b"BM", data_start + len(data), 0, 0, offset)
    width, height = size
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bpp,
                       compression, len(data), 2835, 2835, len(palette), 0)
    return header + info + mask_table + colour_table + data


def packed_rows(bits):
    colours = 1 << bits
    rows = []
    for y in range(HEIGHT):
        value, count, row = 0, 0, bytearray()
        for x in range(WIDTH):
            value = (value << bits) | index_at(x, y, colours)
            count += bits
            if count == 8:
                row.append(value)
                value, count = 0, 0
        if count:
            row.append(value << (8 - count))
        rows.append(bytes(row))
    return rows


def rle8():
    # Bottom row first: an encoded run, an absolute run, a delta, end of line.
    data = bytearray()
    data += bytes([2, 1, 0, 3, 4, 5, 6, 0])     # run of two 1s, absolute 4 5 6 (padded)
    data += bytes([0, 0])                        # end of line
    data += bytes([5, 2, 0, 0])                  # five 2s, end of line
    data += bytes([0, 2, 1, 0, 4, 7, 0, 1])      # delta (1, 0), four 7s, end of bitmap
    return bytes(data)


def rle4():
    data = bytearray()
    data += bytes([1, 0x10, 0, 4, 0x34, 0x56, 0, 0])  # one 1, then absolute 3 4 5 6
    data += bytes([5, 0x77, 0, 0])                    # five 7s
    data += bytes([0, 2, 2, 0, 3, 0xAB, 0, 1])        # delta (2, 0), A B A, end of bitmap
    return bytes(data)


def rgb16_555():
    rows = []
    for y in range(HEIGHT):
        row = b""
        for x in range(WIDTH):
            r, g, b = rgb_at(x, y)
            row += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
        rows.append(row)
    return rows


def rgb16_565():
    rows = []
    for y in range(HEIGHT):
        row = b""
        for x in range(WIDTH):
            r, g, b = rgb_at(x, y)
            row += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
        rows.append(row)
    return rows


def rgb24():
    return [b"".join(bytes(reversed(rgb_at(x, y))) for x in range(WIDTH)) for y in range(HEIGHT)]


def rgb32(alpha):
    return [b"".join(bytes(reversed(rgb_at(x, y))) + bytes([alpha(x, y)]) for x in range(WIDTH))
            for y in range(HEIGHT)]


def png():
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + b"".join(bytes(rgb_at(x, y)) + bytes([255 * x // (WIDTH - 1)])
                                    for x in range(WIDTH)) for y in range(HEIGHT))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def gif():
    # Four colours, colour 3 transparent. Every pixel code follows a clear
    # code, so the code size stays at three bits and no table entry forms.
    clear, end, code_bits = 4, 5, 3
    codes = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            codes += [clear, index_at(x, y, 4)]
    codes.append(end)
    value, count, data = 0, 0, bytearray()
    for code in codes:
        value |= code << count
        count += code_bits
        while count >= 8:
            data.append(value & 0xFF)
            value >>= 8
            count -= 8
    if count:
        data.append(value)
    colours = b"".join(bytes(c) for c in PALETTE[:4])
    return (b"GIF89a" + struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF1, 0, 0) + colours
            + b"\x21\xF9\x04\x01\x00\x00\x03\x00"
            + b"\x2C" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
            + bytes([2, len(data)]) + bytes(data) + b"\x00;")


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "pal1.bmp": bitmap(1, packed_rows(1), PALETTE[:2]),
        "pal4.bmp": bitmap(4, packed_rows(4), PALETTE + PALETTE),
        "pal8.bmp": bitmap(8, [bytes(index_at(x, y, 8) for x in range(WIDTH)) for y in range(HEIGHT)],
                           PALETTE),
        "pal8-topdown.bmp": bitmap(8, [bytes(index_at(x, y, 8) for x in range(WIDTH))
                                       for y in range(HEIGHT)], PALETTE, top_down=True),
        "rle8.bmp": bitmap(8, rle8(), PALETTE, compression=1),
        "rle4.bmp": bitmap(4, rle4(), PALETTE + PALETTE, compression=2),
        # A few bytes of runs that promise 1281 x 40451 pixels: within the
        # allocation limit, nearly all of them never written.
        "rle4-large.bmp": bitmap(4, rle4(), PALETTE + PALETTE, compression=2, size=(1281, 40451)),
        # Run-length data with a negative height, which the format does not
        # allow: a reader may treat it as bottom-up or refuse it.
        "rle8-topdown.bmp": bitmap(8, rle8(), PALETTE, compression=1, top_down=True),
        "rgb16-555.bmp": bitmap(16, rgb16_555()),
        "rgb16-565.bmp": bitmap(16, rgb16_565(), compression=3, masks=(0xF800, 0x07E0, 0x001F)),
        "rgb24.bmp": bitmap(24, rgb24()),
        "rgb24-topdown.bmp": bitmap(24, rgb24(), top_down=True),
        # The pixel offset points into the header: the pixels still follow it.
        "rgb24-offset-in-header.bmp": bitmap(24, rgb24(), top_down=True, offset=44),
        # The same, four bytes short: counted from the offset the file looks
        # long enough, counted from the end of the header it is not.
        "rgb24-offset-in-header-cut.bmp": bitmap(24, rgb24(), top_down=True, offset=44)[:-4],
        "rgb32.bmp": bitmap(32, rgb32(lambda x, y: 0)),
        "rgb32-bitfields.bmp": bitmap(32, rgb32(lambda x, y: 0), compression=3,
                                      masks=(0x00FF0000, 0x0000FF00, 0x000000FF)),
        "alpha.png": png(),
        "transparent.gif": gif(),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
