// Picture formats written as text: whether their data is all there, and
// what their decoder takes. Private to the pictures library.
#pragma once

#include <QByteArray>
#include <QString>

namespace Pictures::Formats {

// XBM: why the array of pixel bytes is cut short, or an empty string.
QString checkXbm(const QByteArray &bytes);

// PBM, PGM and PPM written as text (P1, P2, P3): why the values the header
// asks for are not all there, or an empty string. Any other file is left
// to Qt's reader.
QString checkPlainNetpbm(const QByteArray &bytes);

// The memory an XPM's decoder takes for its colour table, in bytes.
qint64 xpmColourTableBytes(const QByteArray &bytes);

} // namespace Pictures::Formats
