// The texts a PNG written by glomeron-render carries.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

// The text a PNG's bytes carry under this keyword.
inline QString pngText(const QByteArray &bytes, const QString &keyword)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.text(keyword);
}
