// Writing the image: encoded whole in memory, then written through a
// temporary file that replaces the target only once it is complete.
#include "pictures/writing.h"

#include "pictures/texture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

namespace Pictures {

QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == ImageFormat::Png ? "PNG" : "BMP");
    writer.write(imageFromRaster(image));
    return bytes;
}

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
    return writeFileAtomically(path, encodeImage(image, format), error);
}

} // namespace Pictures
