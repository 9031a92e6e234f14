/*
 * Multiplies a fixed set of the base style's pixel metrics by a constant scale, rounded to whole
 * pixels, and passes every other metric through unchanged.
 */
#include "scaledstyle.h"

#include <cmath>

namespace Controls {

ScaledStyle::ScaledStyle(double scale)
    : scale(scale)
{
}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_ButtonMargin:
    case PM_DefaultFrameWidth:
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_RadioButtonLabelSpacing:
    case PM_FocusFrameHMargin:
    case PM_FocusFrameVMargin:
        // Halves round away from zero, so a width of 3 at scale 1.5 gives 4.5, then 5.
        return int(std::lround(size * scale));
    default:
        return size;
    }
}

} // namespace Controls
