// Writes PNG files and chunks byte by byte for tests: pictures far larger
// than their files, and chunks Qt's writer never makes.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <array>

inline quint32 pngCrc32(const QByteArray &bytes)
{
    // A byte at a time through a table of the 256 remainders
    static const auto table = [] {
        std::array<quint32, 256> remainders{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            remainders[n] = c;
        }
        return remainders;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

inline QByteArray bigEndian32(quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    return QByteArray(raw, 4);
}

// A chunk: its length, type, data and checksum.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(pngCrc32(typed));
}

// The stream qCompress makes, without the length it puts in front.
inline QByteArray zlibStream(const QByteArray &data, int level = 6)
{
    return qCompress(data, level).mid(4);
}

// A PNG of the given depth and colour type whose every row is `row` (its
// filter byte included), with `chunks` before its pixel data.
inline QByteArray uniformPng(quint32 width, quint32 height, char bitDepth, char colourType, const QByteArray &row,
                             const QByteArray &chunks = QByteArray())
{
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + bitDepth + colourType + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + chunks
        + pngChunk("IDAT", zlibStream(row.repeated(height), 1)) + pngChunk("IEND", QByteArray());
}
