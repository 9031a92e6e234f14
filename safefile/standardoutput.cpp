// Writing bytes to standard output, checked.
#include "safefile/standardoutput.h"

#include "writeloop.h"

#include <unistd.h>

namespace SafeFile {

int writeStandardOutput(const QByteArray &bytes)
{
    return writeAll(STDOUT_FILENO, bytes.constData(), bytes.size());
}

} // namespace SafeFile
