// A picture box in pixel scale: a 256 x 256 drawing area with the origin at
// its top-left corner, over a background colour. Its persistent image (a
// raster of colour longs) holds what the box shows; Point reads it, PSet and
// setPicture write it, and the box repaints from it.
//
// A PSet is shown when events next run: the box repaints just the pixels set
// since its last repaint, all of them in one go. DoEvents repaints them first
// thing, so a column drawn before DoEvents is on screen after it. The render
// pass draws into the raster directly and names the column it drew.
// The image is painted at 256 x 256 device-independent pixels without
// smoothing, so on a denser screen every pixel becomes an exact block. In a
// window drawn larger (controls/formscale.h) it is magnified by the window's
// scale with nearest-neighbour sampling: each pixel of the box shows the
// image pixel under its centre. The image itself stays 256 x 256.
//
// A screen reader sees an image of 256 x 256 pixels with the box's
// description (setDescription); a new description is announced to it.
#pragma once

#include "controls/twips.h"
#include "pixels/raster.h"

#include <QRect>

#include <cstdint>

class QImage;
class QString;
class QWidget;

namespace Controls {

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
    std::int32_t Point(float x, float y) const { return pixels.point(x, y); }

    // Sets the pixel nearest (x, y) to the colour long 0x00BBGGRR; a point
    // outside the area is ignored.
    void PSet(float x, float y, std::int32_t color)
    {
        const int column = Pixels::pixelIndex(x);
        const int row = Pixels::pixelIndex(y);
        if (column < 0 || row < 0)
            return;
        // Only the colour: bits 24-31 of a colour long are not kept
        pixels.setPixel(column, row, color & 0x00FFFFFF);
        markDrawn(QRect(column, row, 1, 1));
    }

    // Shows the picture unscaled at the top-left corner over the background
    // colour; Point sees it from now on. Replaces whatever the box showed.
    void setPicture(const QImage &picture);

    // The persistent image: the background where nothing was set.
    const Pixels::Raster &image() const { return pixels; }

    // The persistent image for a caller that sets many pixels at once; it
    // names what it set with markDrawn, and the box shows it when events
    // next run.
    Pixels::Raster &imageForDrawing() { return pixels; }
    void markDrawn(const QRect &area);

    // What a screen reader is told the box shows.
    void setDescription(const QString &description);

    QWidget *widget() const;

    // Repaints, at once, the pixels set since the last repaint.
    void repaintPending();

private:
    friend class PictureWidget;

    // The drawing area's side in device-independent pixels.
    int shownSide() const;

    // The window's scale (controls/formscale.h).
    const double scale;
    const std::int32_t backColor;
    Pixels::Raster pixels;
    // Pixels set but not yet repainted; empty when there are none.
    QRect pending;
    // Null once the window has deleted it.
    PictureWidget *box;
};

// Repaints, at once, the pixels set in every box since its last repaint.
void repaintPictureBoxes();

} // namespace Controls
