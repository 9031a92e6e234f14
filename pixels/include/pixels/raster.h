// The pixel store below everything that shows or writes a picture: 256 x 256
// colour longs (0x00BBGGRR), read and written with the picture boxes' Point
// and PSet rules. The render pass draws into one, the picture boxes show one,
// and the picture files read into and write from one.
#pragma once

#include <array>
#include <cstdint>

namespace Pixels {

constexpr int ImageSize = 256;

// Background colours of the two picture boxes: the image box (dark blue) and
// the texture box (dark teal).
constexpr std::int32_t ImageBackground = 0x00400000;
constexpr std::int32_t TextureBackground = 0x00404000;

// The pixel a fractional coordinate falls on in a row or column of `size`
// pixels (at most 2^22): the nearest, halves to even. Returns -1 when the
// coordinate lies outside 0 ... size - 1.
inline int pixelIndexIn(float coordinate, int size) noexcept
{
    if (!(coordinate >= -0.5f && coordinate <= static_cast<float>(size) - 0.5f))
        return -1;

    // Round to a whole number, halves to even, without a library call: added
    // to 1.5 * 2^23 the coordinate lands where float32 holds only whole
    // numbers, and the sum's even magic keeps the tie rule of the coordinate
    const float rounded = (coordinate + 0x1.8p23f) - 0x1.8p23f;
    const int index = static_cast<int>(rounded);
    return index >= 0 && index < size ? index : -1;
}

// The same in the 256 pixels of a box's side.
inline int pixelIndex(float coordinate) noexcept
{
    return pixelIndexIn(coordinate, ImageSize);
}

class Raster
{
public:
    explicit Raster(std::int32_t background = 0) { fill(background); }

    void fill(std::int32_t color) noexcept { pixels.fill(color); }

    std::int32_t pixel(int x, int y) const noexcept { return pixels[y * ImageSize + x]; }
    void setPixel(int x, int y, std::int32_t color) noexcept { pixels[y * ImageSize + x] = color; }

    // The colour at (x, y), or -1 outside the picture.
    std::int32_t point(float x, float y) const noexcept
    {
        const int column = pixelIndex(x);
        const int row = pixelIndex(y);
        if (column < 0 || row < 0)
            return -1;
        return pixel(column, row);
    }

    // Sets the pixel at (x, y); a point outside the picture is ignored.
    void pset(float x, float y, std::int32_t color) noexcept
    {
        const int column = pixelIndex(x);
        const int row = pixelIndex(y);
        if (column >= 0 && row >= 0)
            setPixel(column, row, color);
    }

    const std::int32_t *data() const noexcept { return pixels.data(); }
    std::int32_t *data() noexcept { return pixels.data(); }

    bool operator==(const Raster &other) const noexcept = default;

private:
    std::array<std::int32_t, ImageSize * ImageSize> pixels;
};

} // namespace Pixels
