// The shading and lens handlers: the power, gamma and Phong sliders keep
// their labels in step; the focal-length slider sets the lens factor.
#include "window/form1.h"

#include "controls/numberformat.h"
#include "render/sliderscale.h"

namespace {

// A slider position as a float32, divided by 100 in double and rounded once
// to float32.
float hundredths(std::int16_t value)
{
    return static_cast<float>(double(static_cast<float>(value)) / 100.0);
}

} // namespace

void Form1::scrIntensity_Change()
{
    Label3.setCaption(QStringLiteral("Power: ") + Controls::format2(hundredths(scrIntensity.Value())));
}

void Form1::scrIntensity_Scroll()
{
    scrIntensity_Change();
}

void Form1::scrGamma_Change()
{
    Label4.setCaption(QStringLiteral("Gamma: ") + Controls::format2(hundredths(scrGamma.Value())));
}

void Form1::scrGamma_Scroll()
{
    scrGamma_Change();
}

void Form1::scrPhongCo_Change()
{
    Label5.setCaption(QStringLiteral("Phong: ") + Controls::format2(hundredths(scrPhongCo.Value())));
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
