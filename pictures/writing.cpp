// Writing the image: encoded whole in memory, then written through a
// temporary file that replaces the target only once it is complete.
#include "pictures/writing.h"

#include <QSaveFile>

namespace Pictures {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot create it: %1").arg(file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write it: %1").arg(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write it: %1").arg(file.errorString());
        return false;
    }
    return true;
}

bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error)
{
    Encoding encoding;
    encoding.format = format;
    QString reason;
    const QByteArray bytes = encodeImage(image, encoding, &reason);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("cannot encode it: %1").arg(reason);
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

} // namespace Pictures
