/*
 * Chooses how much larger than its layout a window is drawn, from the desktop font's point size
 * and the screen room left.
 */
#include "controls/formscale.h"

#include "controls/twips.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace Controls {

namespace {

// The desktop font the layout was drawn for, the smallest that scales it,
// and the steps the scale takes.
constexpr double LayoutDesktopPointSize = 9.0;
constexpr double SmallestScalingPointSize = 10.0;
constexpr double ScaleStep = 0.25;

} // namespace

double formScale(double desktopPointSize, int clientWidthTwips, int clientHeightTwips, const QSize &available)
{
    // Below 10 points, or a NaN size, keeps the layout size.
    if (!(desktopPointSize >= SmallestScalingPointSize))
        return 1.0;
    // Rounded down to quarter steps: 12 points gives 12/9 = 1.33, so 1.25.
    double scale = std::floor(desktopPointSize / LayoutDesktopPointSize / ScaleStep) * ScaleStep;
    const auto fits = [&](double candidate) {
        return available.isEmpty()
            || (pixelsFromTwips(clientWidthTwips, candidate) <= available.width()
                && pixelsFromTwips(clientHeightTwips, candidate) <= available.height());
    };
    // Steps back until the client area fits the screen; an empty size always fits.
    while (scale > 1.0 && !fits(scale))
        scale -= ScaleStep;
    return std::max(scale, 1.0);
}

double pointSizeOf(const QFont &font, double dotsPerInch)
{
    if (font.pointSizeF() > 0.0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / dotsPerInch;
}

} // namespace Controls
