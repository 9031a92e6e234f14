// Writes GIF files for tests (Qt reads GIF but does not write it): one
// image, a 256-colour table, and LZW data that never compresses, with a
// clear code every 250 pixels so that every code stays nine bits wide.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

inline QByteArray gifBytes(const QImage &picture)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> colors = indexed.colorTable();
    colors.resize(256);

    QByteArray file("GIF89a");
    const auto put16 = [&file](int value) {
        file.append(char(value & 0xFF));
        file.append(char(value >> 8));
    };
    put16(indexed.width());
    put16(indexed.height());
    file.append(char(0xF7)).append('\0').append('\0'); // a global table of 256 colours
    for (const QRgb color : std::as_const(colors))
        file.append(char(qRed(color))).append(char(qGreen(color))).append(char(qBlue(color)));
    file.append(char(0x2C));
    put16(0);
    put16(0);
    put16(indexed.width());
    put16(indexed.height());
    file.append('\0').append(char(8)); // no local table; eight-bit codes

    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    const auto code = [&](int value) {
        bits |= quint32(value) << count;
        count += 9;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    };
    constexpr int Clear = 256;
    constexpr int End = 257;
    code(Clear);
    int sinceClear = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x, ++sinceClear) {
            if (sinceClear == 250) {
                code(Clear);
                sinceClear = 0;
            }
            code(indexed.scanLine(y)[x]);
        }
    }
    code(End);
    if (count > 0)
        data.append(char(bits & 0xFF));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        file.append(char(block.size())).append(block);
    }
    file.append('\0').append(char(0x3B)); // end of the image data; end of the file
    return file;
}
