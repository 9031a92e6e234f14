// Words for messages a user reads: why a file could not be read or
// written, and a file name made safe to show on one line.
#pragma once

#include <QString>

namespace SafeFile {

// What a system error number means, in plain words that fit after a colon:
// "no space left on the device", "too many levels of symbolic links";
// anything rarer in the C library's words (systemWords).
QString reasonFromErrno(int error);

// Why a write to this program's open descriptor `fd` failed with `error`,
// in plain words that name it: "standard output is closed", "file
// descriptor 9 is not open", "standard output is open only for reading",
// "the program reading standard output stopped reading"; any other error
// as reasonFromErrno says it.
QString descriptorReason(int fd, int error);

// The C library's own words for an error number, starting in lower case:
// "no space left on device". glomeron-render says these for standard
// output.
QString systemWords(int error);

// `text` with every control character (and the Unicode line and paragraph
// separators) shown as an escape such as \n, \t or \x1b, so that a file name
// can never start a second line of a message or move the cursor.
QString escapeControlCharacters(const QString &text);

} // namespace SafeFile
