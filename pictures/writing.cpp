// Writing the image: encoded whole in memory, then written so that a failure
// leaves any existing file as it was.
#include "pictures/writing.h"

#include "pictures/texture.h"

#include <QBuffer>
#include <QImageWriter>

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

bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error,
               PipeReader pipeReader)
{
    const QByteArray bytes = encodeImage(image, format);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    return writeFileAtomically(path, bytes, error, pipeReader);
}

} // namespace Pictures
