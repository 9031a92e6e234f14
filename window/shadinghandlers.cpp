// The shading and lens handlers: the power, gamma and Phong sliders keep
// their labels in step; the focal-length slider sets the lens factor.
#include "window/form1.h"

#include "platform/numberformat.h"

#include <cmath>

namespace {

// A slider position as a float32, divided by 100 in double and rounded once
// to float32.
float hundredths(std::int16_t value)
{
    return static_cast<float>(double(static_cast<float>(value)) / 100.0);
}

// The lens factor of focal-length position v: 10^(q - 3) * (r + 2) / 20
// with q and r the quotient and remainder of v / 18, both factors in double,
// the product rounded once to float32.
float lensFactorFor(std::int16_t v)
{
    const int r = v % 18;
    const int q = v / 18;
    const double decade = std::pow(10.0, double(q - 3));
    const double mantissa = double(r + 2) / 20.0;
    return static_cast<float>(decade * mantissa);
}

} // namespace

void Form1::scrIntensity_Change()
{
    Label3.setCaption(QStringLiteral("Power: ") + Platform::format2(hundredths(scrIntensity.Value())));
}

void Form1::scrIntensity_Scroll()
{
    scrIntensity_Change();
}

void Form1::scrGamma_Change()
{
    Label4.setCaption(QStringLiteral("Gamma: ") + Platform::format2(hundredths(scrGamma.Value())));
}

void Form1::scrGamma_Scroll()
{
    scrGamma_Change();
}

void Form1::scrPhongCo_Change()
{
    Label5.setCaption(QStringLiteral("Phong: ") + Platform::format2(hundredths(scrPhongCo.Value())));
}

void Form1::scrPhongCo_Scroll()
{
    scrPhongCo_Change();
}

void Form1::scrFocalLength_Change()
{
    const float f = lensFactorFor(scrFocalLength.Value());
    optFocus[0].setCaption(QStringLiteral("Lens Factor: ") + Platform::format5(f));
    lensfactor = f;
}
