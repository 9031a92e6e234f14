// Words for messages a user reads: why a file could not be read or
// written, and a file name made safe to show on one line.
#pragma once

#include <QString>

namespace Pictures {

// What a system error number means, in plain words that fit after a colon:
// "no space left on the device", "too many levels of symbolic links".
QString reasonFromErrno(int error);

// `text` with every control character (and the Unicode line and paragraph
// separators) shown as an escape such as \n, \t or \x1b, so that a file name
// can never start a second line of a message or move the cursor.
QString escapeControlCharacters(const QString &text);

} // namespace Pictures
