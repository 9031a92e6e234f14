// The application's style with its sizes multiplied by a window's scale: the
// option buttons' indicators, the scroll bars' arrows and least thumb, and
// the margins, frames and spacings around captions, so that a window drawn
// larger for a large desktop font (controls/formscale.h) is larger as a
// whole, as on a denser screen, and not only in its layout and captions.
#pragma once

#include <QProxyStyle>

namespace Controls {

class ScaledStyle : public QProxyStyle
{
public:
    explicit ScaledStyle(double scale);

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;

private:
    const double scale;
};

} // namespace Controls
