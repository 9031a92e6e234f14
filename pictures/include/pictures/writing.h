// Writing the image box's pixels as a picture file.
#pragma once

#include "pictures/outputfile.h"
#include "pixels/raster.h"

#include <QByteArray>
#include <QString>

namespace Pictures {

enum class ImageFormat { Bitmap, Png };

// The whole file in memory: a 24-bit uncompressed Windows bitmap, or PNG.
QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format);

// encodeImage, then writeFileAtomically.
bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error,
               PipeReader pipeReader = PipeReader::Wait);

} // namespace Pictures
