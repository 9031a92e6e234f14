// How much larger than its layout the window is drawn, for the desktop's
// font size.
//
// The layout was drawn for the platform's default font of 9 pt, and its
// captions need about that size to fit. A desktop font of 10 pt or more
// scales the whole window by its size / 9, rounded down to a multiple of
// 0.25: the geometry, the captions' font, and the picture boxes, which show
// their 256 x 256 images magnified. The scale is no larger than lets the
// client area fit the screen's available area, and never below 1: a
// desktop font under 10 pt, or a screen too small, keeps the layout as
// drawn.
#pragma once

#include <QSize>

class QFont;

namespace Controls {

// The scale for a desktop font of `desktopPointSize` and a client area of
// the given twips on a screen of `available` device-independent pixels (an
// empty size caps nothing).
double formScale(double desktopPointSize, int clientWidthTwips, int clientHeightTwips, const QSize &available);

// A font's size in points, also for one set in pixels (at `dotsPerInch`).
double pointSizeOf(const QFont &font, double dotsPerInch);

} // namespace Controls
