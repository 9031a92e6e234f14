// A picture box in pixel scale: a 256 x 256 drawing area with the origin at
// its top-left corner, over a background colour. Its persistent image (an
// RGB32 QImage of 256 x 256) holds what the box shows; Point reads it, PSet
// and setPicture write it, and the box repaints from it.
//
// A PSet is shown when events next run: the box repaints just the pixels set
// since its last repaint, all of them in one go. DoEvents repaints them first
// thing, so a column drawn before DoEvents is on screen after it.
// The image is painted at 256 x 256 device-independent pixels without
// smoothing, so on a denser screen every pixel becomes an exact block.
//
// Point and PSet are inline: the render pass calls each once a pixel, and
// a call into the library cost as much as the rest of the pixel's drawing.
#pragma once

#include "platform/pictures.h"
#include "platform/twips.h"
#include "render/raster.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

class QWidget;

namespace Platform {

class Form;
class PictureWidget;

class PictureBox
{
public:
    PictureBox(Form &form, const Twips &place, std::int32_t backColor);
    ~PictureBox();
    PictureBox(const PictureBox &) = delete;
    PictureBox &operator=(const PictureBox &) = delete;

    std::int32_t BackColor() const { return backColor; }

    // The colour long of the pixel nearest (x, y), halves to even, or -1
    // when that pixel lies outside the 256 x 256 area.
    std::int32_t Point(float x, float y) const
    {
        const int column = Render::pixelIndex(x);
        const int row = Render::pixelIndex(y);
        if (column < 0 || row < 0)
            return -1;
        return colorLongFromRgb(pixels[row * Render::ImageSize + column]);
    }

    // Sets the pixel nearest (x, y) to the colour long 0x00BBGGRR; a point
    // outside the area is ignored.
    void PSet(float x, float y, std::int32_t color)
    {
        const int column = Render::pixelIndex(x);
        const int row = Render::pixelIndex(y);
        if (column < 0 || row < 0)
            return;
        // Someone holds a copy of the image: write into one of our own
        if (!persistent.isDetached())
            takePixels();
        pixels[row * Render::ImageSize + column] = rgbFromColorLong(color);
        if (pending.right == 0) {
            markFirst(column, row);
            return;
        }
        pending.left = std::min(pending.left, column);
        pending.top = std::min(pending.top, row);
        pending.right = std::max(pending.right, column + 1);
        pending.bottom = std::max(pending.bottom, row + 1);
    }

    // Shows the picture unscaled at the top-left corner over the background
    // colour; Point sees it from now on. Replaces whatever the box showed.
    void setPicture(const QImage &picture);

    // The persistent image: the background where nothing was set.
    const QImage &image() const { return persistent; }

    QWidget *widget() const;

    // Repaints, at once, the pixels set since the last repaint.
    void repaintPending();

private:
    friend class PictureWidget;

    // Pixels set but not yet repainted: left <= x < right, top <= y < bottom;
    // none when right is 0.
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    void takePixels();
    void markFirst(int column, int row);

    const std::int32_t backColor;
    QImage persistent;
    // Row after row of 256: the persistent image's pixels.
    QRgb *pixels = nullptr;
    Bounds pending;
    // Null once the window has deleted it.
    PictureWidget *box;
};

// Repaints, at once, the pixels set in every box since its last repaint.
void repaintPictureBoxes();

} // namespace Platform
