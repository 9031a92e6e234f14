// Writing the image box's pixels as a picture file.
#pragma once

#include "pictures/encoding.h"
#include "pixels/raster.h"

#include <QByteArray>
#include <QString>

namespace Pictures {

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only once all of them are written, so a failure leaves any existing
// file as it was. On failure returns false and sets *error.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

// encodeImage, then writeFileAtomically; a format that cannot be encoded
// writes nothing.
bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error);

} // namespace Pictures
