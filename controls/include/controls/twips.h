// Layout units. The window's layout is written in twips, 15 to a
// device-independent pixel at the layout's own size; a window drawn larger
// for a large desktop font (controls/formscale.h) multiplies them by its
// scale. Qt scales pixels for the screen's density.
#pragma once

#include <QRect>

namespace Controls {

// A control's place in twips: left and top from the client area's top-left
// corner, x to the right and y downwards.
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

// Twips to device-independent pixels at `scale` times the layout's size,
// to the nearest.
constexpr int pixelsFromTwips(int twips, double scale = 1.0)
{
    return qRound(twips * scale / 15.0);
}

// Each edge is rounded on its own, so two controls that meet in twips meet
// in pixels too, and two that do not overlap in twips do not overlap in
// pixels at any scale.
constexpr QRect rectFromTwips(const Twips &place, double scale = 1.0)
{
    const int left = pixelsFromTwips(place.left, scale);
    const int top = pixelsFromTwips(place.top, scale);
    const int right = pixelsFromTwips(place.left + place.width, scale);
    const int bottom = pixelsFromTwips(place.top + place.height, scale);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace Controls
