/*
 * Picks and draws a keyboard focus ring: its width follows the window's scale, and its colour
 * steps from the highlight until its WCAG contrast with the window and every colour near the
 * control's edge reaches RingContrast.
 */
#include "focusring.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Controls {

namespace {

// Least contrast ratio the ring must reach; MostSteps caps the darker or lighter steps tried.
constexpr double RingContrast = 3.5;
constexpr int MostSteps = 32;

// WCAG's relative luminance of an sRGB colour.
double luminance(QRgb color)
{
    const auto linear = [](int value) {
        const double c = value / 255.0;
        // Undoes the sRGB curve: small values scale linearly, the rest follow the 2.4 power.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A pixel of `image` laid over `window`.
QRgb over(QRgb pixel, QRgb window)
{
    const int alpha = qAlpha(pixel);
    // A rounded straight-alpha blend, matching the non-premultiplied ARGB32 image.
    const auto mix = [alpha](int top, int bottom) { return (top * alpha + bottom * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(pixel), qRed(window)), mix(qGreen(pixel), qGreen(window)), mix(qBlue(pixel), qBlue(window)));
}

} // namespace

int focusRingWidth(double scale)
{
    // Scale 1.25 gives lround(2.5) = 3; never below 2.
    return std::max(2, int(std::lround(2.0 * scale)));
}

QColor focusRingColor(const QImage &unfocused, int ringWidth, const QColor &window, const QColor &highlight)
{
    // What the ring must stand out from: the window, and the bar's colours
    // where the ring goes and just inside it
    const QImage image = unfocused.convertToFormat(QImage::Format_ARGB32);
    // Pixels outside this lie under the ring or one pixel inside it.
    const QRect inside = image.rect().adjusted(ringWidth + 1, ringWidth + 1, -ringWidth - 1, -ringWidth - 1);
    std::vector<QRgb> near{window.rgb()};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y)) {
                const QRgb color = over(image.pixel(x, y), window.rgb());
                if (std::find(near.begin(), near.end(), color) == near.end())
                    near.push_back(color);
            }
    const auto weakest = [&near](const QColor &candidate) {
        // Above the largest ratio, 21, so the first colour checked lowers it.
        double least = RingContrast * 10.0;
        for (const QRgb color : near)
            least = std::min(least, contrast(candidate.rgb(), color));
        return least;
    };

    // Light windows get a darker ring, dark ones a lighter one.
    const bool darken = luminance(window.rgb()) > 0.18;
    QColor color = highlight;
    for (int step = 0; step < MostSteps && weakest(color) < RingContrast; ++step)
        color = darken ? color.darker(115) : color.lighter(115);
    if (weakest(color) >= RingContrast)
        return color;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return weakest(black) >= weakest(white) ? black : white;
}

void drawFocusRing(QPainter &painter, const QRect &area, int ringWidth, const QColor &color)
{
    // Halving the area caps the band so opposite sides cannot overlap; side bands fit between top
    // and bottom.
    const int w = std::min({ringWidth, area.width() / 2, area.height() / 2});
    painter.fillRect(QRect(area.left(), area.top(), area.width(), w), color);
    painter.fillRect(QRect(area.left(), area.bottom() - w + 1, area.width(), w), color);
    painter.fillRect(QRect(area.left(), area.top() + w, w, area.height() - 2 * w), color);
    painter.fillRect(QRect(area.right() - w + 1, area.top() + w, w, area.height() - 2 * w), color);
}

} // namespace Controls
