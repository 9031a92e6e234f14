// The program's arguments as text, and text made safe to print.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Cli {

struct Arguments {
    QStringList texts;   // every argument, when all are UTF-8
    QString problem;     // otherwise why not, naming the first that is not
};

// The arguments after the program name as text. File names are opened and
// written by their UTF-8 text, so an argument whose bytes are not UTF-8
// could only ever reach a different name: it is refused instead.
Arguments argumentsFromBytes(const QList<QByteArray> &arguments);

// The text with every control character (C0, DEL, C1) and every character
// that stands for an undecodable byte written as \xHH, so that a name cannot
// break or forge a line of a message.
QString printable(const QString &text);

// The bytes as printable text: UTF-8 where they decode, \xHH where they do
// not or where printable() would escape.
QString printableBytes(const QByteArray &bytes);

} // namespace Cli
