// The focus ring a scroll bar shows while it has the keyboard focus: a band
// along the inside of its edge, two pixels wide at the layout's size, in the
// palette's highlight colour made darker (or lighter, on a dark window) until
// it stands out at least 3.5 : 1 by WCAG's contrast ratio from every colour
// the bar shows near its edge without the focus and from the window around
// it. Styles draw a focused bar like any other (Fusion) or mark it faintly,
// too faintly for a user who needs to find the focus.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

namespace Controls {

// The ring's width in pixels for a window drawn at `scale`.
int focusRingWidth(double scale);

// The ring's colour for a control drawn as `unfocused` (with transparency
// where the window shows through) on a window of colour `window`.
QColor focusRingColor(const QImage &unfocused, int ringWidth, const QColor &window, const QColor &highlight);

// Draws the ring along the inside of `area`.
void drawFocusRing(QPainter &painter, const QRect &area, int ringWidth, const QColor &color);

} // namespace Controls
