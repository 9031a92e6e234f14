// Builds Windows bitmap files byte by byte for the picture tests: every
// depth, bottom-up or top-down, run-length encoded, cut short or lying in its
// header. The picture is always the same small pattern, so a test can check
// every pixel it loads.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace BitmapFiles {

constexpr int Width = 6;
constexpr int Height = 4;

// Eight distinct colours; pixel (x, y) of an indexed picture takes entry
// (x + 2y) mod the number of colours.
inline QRgb paletteColor(int index)
{
    static const QRgb colors[8] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),
                                   qRgb(0, 160, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
                                   qRgb(0, 255, 255), qRgb(128, 64, 32)};
    return colors[index % 8];
}

inline int indexAt(int x, int y, int colors)
{
    return (x + 2 * y) % colors;
}

// The true-colour pattern; every channel a multiple of 8, so that 5-bit
// channels hold it exactly.
inline QRgb rgbAt(int x, int y)
{
    return qRgb(x * 40, y * 64, 248 - x * 8 - y * 16);
}

inline void putU16(QByteArray &bytes, std::uint16_t value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

inline void putU32(QByteArray &bytes, std::uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

struct Layout {
    int bitCount = 24;
    std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    int width = Width;
    int height = Height;            // negative: top-down
    int paletteSize = 0;
    QList<std::uint32_t> masks = {};
    std::optional<std::uint32_t> pixelOffset = {};  // default: right after the tables
    std::optional<std::uint32_t> dataSize = {};     // default: the data's length
};

// Headers, masks, palette and the pixel data as given.
inline QByteArray bitmapFile(const Layout &layout, const QByteArray &pixelData)
{
    const std::uint32_t tables = 4u * std::uint32_t(layout.masks.size() + layout.paletteSize);
    const std::uint32_t dataStart = 14 + 40 + tables;
    QByteArray bytes("BM");
    putU32(bytes, dataStart + std::uint32_t(pixelData.size()));
    putU32(bytes, 0);
    putU32(bytes, layout.pixelOffset.value_or(dataStart));
    putU32(bytes, 40);
    putU32(bytes, std::uint32_t(layout.width));
    putU32(bytes, std::uint32_t(layout.height));
    putU16(bytes, 1);
    putU16(bytes, std::uint16_t(layout.bitCount));
    putU32(bytes, layout.compression);
    putU32(bytes, layout.dataSize.value_or(std::uint32_t(pixelData.size())));
    putU32(bytes, 2835);
    putU32(bytes, 2835);
    putU32(bytes, std::uint32_t(layout.paletteSize));
    putU32(bytes, 0);
    for (const std::uint32_t mask : layout.masks)
        putU32(bytes, mask);
    for (int i = 0; i < layout.paletteSize; ++i) {
        const QRgb c = paletteColor(i);
        bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    return bytes + pixelData;
}

// Rows padded to four bytes, in file order (bottom row first unless
// top-down); indexed rows use 2, 16 or 8 colours for 1, 4 or 8 bits.
inline QByteArray uncompressedRows(int bitCount, bool topDown)
{
    QByteArray data;
    for (int k = 0; k < Height; ++k) {
        const int y = topDown ? k : Height - 1 - k;
        QByteArray row;
        if (bitCount <= 8) {
            const int colors = bitCount == 1 ? 2 : bitCount == 4 ? 16 : 8;
            const int perByte = 8 / bitCount;
            for (int x = 0; x < Width; x += perByte) {
                int byte = 0;
                for (int j = 0; j < perByte; ++j) {
                    const int index = x + j < Width ? indexAt(x + j, y, colors) : 0;
                    byte |= index << (8 - bitCount * (j + 1));
                }
                row.append(char(byte));
            }
        } else {
            for (int x = 0; x < Width; ++x) {
                const QRgb c = rgbAt(x, y);
                if (bitCount == 16) {
                    putU16(row, std::uint16_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3));
                } else {
                    row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
                    if (bitCount == 32)
                        row.append('\0');
                }
            }
        }
        while (row.size() % 4 != 0)
            row.append('\0');
        data += row;
    }
    return data;
}

// The 8-colour picture as an 8-bit run-length stream, bottom row first: each
// row as runs of one pixel each, except row 0, written in absolute mode.
inline QByteArray rle8Rows()
{
    QByteArray data;
    for (int y = Height - 1; y >= 0; --y) {
        if (y == 0) {
            data.append('\0').append(char(Width));
            for (int x = 0; x < Width; ++x)
                data.append(char(indexAt(x, y, 8)));
        } else {
            for (int x = 0; x < Width; ++x)
                data.append('\1').append(char(indexAt(x, y, 8)));
        }
        data.append('\0').append('\0');
    }
    return data.append('\0').append('\1');
}

// The same as a 4-bit stream: pairs of pixels per run byte.
inline QByteArray rle4Rows()
{
    QByteArray data;
    for (int y = Height - 1; y >= 0; --y) {
        for (int x = 0; x < Width; x += 2)
            data.append('\2').append(char(indexAt(x, y, 8) << 4 | indexAt(x + 1, y, 8)));
        data.append('\0').append('\0');
    }
    return data.append('\0').append('\1');
}

} // namespace BitmapFiles
