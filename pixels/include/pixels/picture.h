// Colour longs (0x00BBGGRR) of a picture of any size, row by row: the image
// and the texture box of glomeron-render at sizes other than the boxes'
// 256 x 256, read with Point's rules over its own width and height.
#pragma once

#include "pixels/raster.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pixels {

class Picture
{
public:
    Picture() = default;
    Picture(int width, int height, std::int32_t background)
        : pictureWidth(width), pictureHeight(height),
          pixels(std::size_t(width) * std::size_t(height), background)
    {
    }

    int width() const noexcept { return pictureWidth; }
    int height() const noexcept { return pictureHeight; }

    std::int32_t pixel(int x, int y) const noexcept { return pixels[index(x, y)]; }
    void setPixel(int x, int y, std::int32_t color) noexcept { pixels[index(x, y)] = color; }

    // The colour at (x, y), nearest pixel with halves to even, or -1 outside
    // the picture.
    std::int32_t point(float x, float y) const noexcept
    {
        const int column = pixelIndexIn(x, pictureWidth);
        const int row = pixelIndexIn(y, pictureHeight);
        if (column < 0 || row < 0)
            return -1;
        return pixel(column, row);
    }

    const std::int32_t *data() const noexcept { return pixels.data(); }

    bool operator==(const Picture &other) const noexcept = default;

private:
    std::size_t index(int x, int y) const noexcept
    {
        return std::size_t(y) * std::size_t(pictureWidth) + std::size_t(x);
    }

    int pictureWidth = 0;
    int pictureHeight = 0;
    std::vector<std::int32_t> pixels;
};

// A 256 x 256 picture as the boxes' raster.
inline Raster rasterOf(const Picture &picture)
{
    assert(picture.width() == ImageSize && picture.height() == ImageSize);
    Raster raster;
    std::copy_n(picture.data(), std::size_t(ImageSize) * std::size_t(ImageSize), raster.data());
    return raster;
}

} // namespace Pixels
