// Encoding the image box's pixels as a picture file in memory.
#include "pictures/encoding.h"

#include "pictures/texture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace Pictures {

namespace {

const char *formatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return "PNG";
    case ImageFormat::Jpeg:
        return "JPEG";
    case ImageFormat::Bitmap:
        break;
    }
    return "BMP";
}

// The pixels as Qt's image, with the alpha plane when there is one.
QImage pictureOf(const Pixels::Raster &image, const AlphaPlane *alpha)
{
    QImage picture = imageFromRaster(image);
    if (alpha) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < Pixels::ImageSize; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < Pixels::ImageSize; ++x) {
                const int opacity = (*alpha)[std::size_t(y * Pixels::ImageSize + x)];
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), opacity);
            }
        }
    }

    // Without an application object Qt would write 100 dots per inch, with
    // one the screen's figure: the window and glomeron-render must agree
    picture.setDotsPerMeterX(PixelsPerMetre);
    picture.setDotsPerMeterY(PixelsPerMetre);
    return picture;
}

} // namespace

QByteArray encodeImage(const Pixels::Raster &image, const Encoding &encoding, QString *error)
{
    const bool png = encoding.format == ImageFormat::Png;
    const QImage picture = pictureOf(image, png ? encoding.alpha : nullptr);

    // Room for the largest of the formats, so the writer's many small
    // writes never grow the buffer
    QByteArray bytes;
    bytes.reserve(Pixels::ImageSize * Pixels::ImageSize * 4 + 4096);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatName(encoding.format));
    if (encoding.format == ImageFormat::Jpeg)
        writer.setQuality(JpegQuality);
    if (png) {
        for (const auto &[keyword, text] : encoding.texts)
            writer.setText(keyword, text);
    }
    if (!writer.write(picture)) {
        if (error)
            *error = writer.errorString();
        return QByteArray();
    }
    return bytes;
}

QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format)
{
    Encoding encoding;
    encoding.format = format;
    return encodeImage(image, encoding);
}

} // namespace Pictures
