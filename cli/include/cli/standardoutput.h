// Writing to standard output with every failure seen: a full device, a
// closed descriptor, a reader gone.
#pragma once

#include <QByteArray>
#include <QString>

namespace Cli {

// Writes all the bytes to file descriptor 1. On failure returns false and
// sets *error to the reason in words.
bool writeStandardOutput(const QByteArray &bytes, QString *error);

} // namespace Cli
