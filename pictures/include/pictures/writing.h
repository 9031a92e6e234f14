// Writing the image box's pixels as a picture file.
#pragma once

#include "pictures/encoding.h"
#include "pixels/raster.h"
#include "safefile/safefile.h"

#include <QByteArray>
#include <QString>

namespace Pictures {

// encodeImage, then writeFileAtomically; a format that cannot be encoded
// writes nothing.
bool saveImage(const Pixels::Raster &image, const QString &path, ImageFormat format, QString *error,
               SafeFile::PipeReader pipeReader = SafeFile::PipeReader::Wait);

} // namespace Pictures
