// The shading and lens handlers: the power, gamma and Phong sliders keep
// their labels in step; the focal-length slider sets the lens factor.
#include "window/form1.h"

#include "controls/numberformat.h"
#include "render/sliderscale.h"

namespace {

// The number of a label: the position over 100, rounded once to float32,
// with two decimals.
QString hundredthsText(std::int16_t value)
{
    return Controls::format2(static_cast<float>(Render::hundredths(value)));
}

} // namespace

void Form1::scrIntensity_Change()
{
    Label3.setCaption(QStringLiteral("Power: ") + hundredthsText(scrIntensity.Value()));
}

void Form1::scrIntensity_Scroll()
{
    scrIntensity_Change();
}

void Form1::scrGamma_Change()
{
    Label4.setCaption(QStringLiteral("Gamma: ") + hundredthsText(scrGamma.Value()));
}

void Form1::scrGamma_Scroll()
{
    scrGamma_Change();
}

void Form1::scrPhongCo_Change()
{
    Label5.setCaption(QStringLiteral("Phong: ") + hundredthsText(scrPhongCo.Value()));
}

void Form1::scrPhongCo_Scroll()
{
    scrPhongCo_Change();
}

QString Form1::lensCaption(float factor)
{
    return QStringLiteral("Lens Factor: ") + Controls::format5(factor);
}

void Form1::scrFocalLength_Change()
{
    const float f = Render::lensFactorFor(scrFocalLength.Value());
    optFocus[0].setCaption(lensCaption(f));
    lensfactor = f;
}
