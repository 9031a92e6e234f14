// Writing the image box's pixels as a picture file.
#pragma once

#include "pixels/raster.h"

#include <QByteArray>
#include <QString>

namespace Pictures {

enum class ImageFormat { Bitmap, Png };

// The whole file in memory: a 24-bit uncompressed Windows bitmap, or PNG.
QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format);

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only once all of them are written, so a failure leaves any existing
// file as it was. On failure returns false and sets *error.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

// encodeImage, then writeFileAtomically.
bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error);

} // namespace Pictures
