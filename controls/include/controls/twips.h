// Layout units. The window's layout is written in twips, 15 to a
// device-independent pixel; Qt scales pixels for the screen's density.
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

// Twips to device-independent pixels, to the nearest.
constexpr int pixelsFromTwips(int twips)
{
    return qRound(twips / 15.0);
}

// Each edge is rounded on its own, so two controls that meet in twips meet
// in pixels too.
constexpr QRect rectFromTwips(const Twips &place)
{
    const int left = pixelsFromTwips(place.left);
    const int top = pixelsFromTwips(place.top);
    const int right = pixelsFromTwips(place.left + place.width);
    const int bottom = pixelsFromTwips(place.top + place.height);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace Controls
