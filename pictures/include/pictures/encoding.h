// Turning the image box's pixels into the bytes of a picture file: a 24-bit
// Windows bitmap, PNG (optionally with an alpha channel and text chunks) or
// JPEG. Every file says 3780 pixels per metre (96 dots per inch), whether or
// not the process has a screen to ask.
#pragma once

#include "pixels/picture.h"
#include "pixels/raster.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Pictures {

enum class ImageFormat { Bitmap, Png, Jpeg };

// The resolution written into every file: 96 dots per inch.
constexpr int PixelsPerMetre = 3780;

// JPEG's quality setting without another, 0 ... 100.
constexpr int JpegQuality = 95;

// One opacity a pixel, 0 (transparent) ... 255 (opaque), row by row.
using AlphaPlane = std::array<std::uint8_t, Pixels::ImageSize * Pixels::ImageSize>;

struct Encoding {
    ImageFormat format = ImageFormat::Bitmap;

    // PNG only: the opacity of each pixel; null writes an opaque RGB picture.
    const AlphaPlane *alpha = nullptr;

    // PNG only: text chunks as (keyword, text); keywords are Latin-1.
    QList<std::pair<QString, QString>> texts;

    // JPEG only: the quality, 0 ... 100.
    int quality = JpegQuality;

    // PNG only: deflate at its fastest level, for pictures read at once (a
    // stream of frames), at the cost of larger files; the same pixels.
    bool fastCompression = false;
};

// The whole file in memory. Empty, with *error set when error is not null,
// if the format cannot be written (a JPEG plugin missing, for one).
QByteArray encodeImage(const Pixels::Raster &image, const Encoding &encoding, QString *error = nullptr);

// A picture of any size, with an opacity a pixel (row by row; PNG only) or,
// when `alpha` is empty, opaque. `encoding.alpha` is not read.
QByteArray encodeImage(const Pixels::Picture &image, const std::vector<std::uint8_t> &alpha, const Encoding &encoding,
                       QString *error = nullptr);

// An opaque picture without text: the form the window saves.
QByteArray encodeImage(const Pixels::Raster &image, ImageFormat format);

} // namespace Pictures
