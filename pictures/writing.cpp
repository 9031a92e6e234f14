// Writing the image: encoded whole in memory, then written so that a failure
// leaves any existing file as it was.
#include "pictures/writing.h"

namespace Pictures {

bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error,
               SafeFile::PipeReader pipeReader)
{
    Encoding encoding;
    encoding.format = format;
    QString reason;
    const QByteArray bytes = encodeImage(image, encoding, &reason);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("cannot encode it: %1").arg(reason);
        return false;
    }
    return SafeFile::writeFileAtomically(path, bytes, error, pipeReader);
}

} // namespace Pictures
