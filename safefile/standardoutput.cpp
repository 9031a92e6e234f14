// Writing bytes to standard output, checked.
#include "safefile/standardoutput.h"

#include "writeloop.h"

#include <unistd.h>

namespace SafeFile {

int writeStandardOutput(const QByteArray &bytes)
{
    return writeAllAndFlush(STDOUT_FILENO, bytes);
}

} // namespace SafeFile
