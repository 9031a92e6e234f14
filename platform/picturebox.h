// A picture box in pixel scale: a 256 x 256 drawing area with the origin at
// its top-left corner, over a background colour. Its persistent image (an
// RGB32 QImage of 256 x 256) holds what the box shows; Point reads it, PSet
// and setPicture write it, and the box repaints from it.
//
// A PSet is shown at the next repaint: the box asks for a repaint of just the
// pixels set since the last one, when events next run (DoEvents does it
// first thing, so a column drawn before DoEvents is on screen after it).
// The image is painted at 256 x 256 device-independent pixels without
// smoothing, so on a denser screen every pixel becomes an exact block.
#pragma once

#include "platform/twips.h"

#include <QImage>

#include <cstdint>

class QWidget;

namespace Platform {

class Form;
class PictureWidget;

class PictureBox
{
public:
    PictureBox(Form &form, const Twips &place, std::int32_t backColor);

    std::int32_t BackColor() const;

    // The colour long of the pixel nearest (x, y), halves to even, or -1
    // when that pixel lies outside the 256 x 256 area.
    std::int32_t Point(float x, float y) const;

    // Sets the pixel nearest (x, y) to the colour long 0x00BBGGRR; a point
    // outside the area is ignored.
    void PSet(float x, float y, std::int32_t color);

    // Shows the picture unscaled at the top-left corner over the background
    // colour; Point sees it from now on. Replaces whatever the box showed.
    void setPicture(const QImage &picture);

    // The persistent image: the background where nothing was set.
    const QImage &image() const;

    QWidget *widget() const;

private:
    PictureWidget *box;
};

// Asks every picture box to repaint what PSet changed since its last repaint.
void updatePictureBoxes();

} // namespace Platform
