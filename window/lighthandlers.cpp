// The light handlers: the latitude and longitude sliders name the light's
// direction and shadow state and recompute lightpos; the colour sliders set
// one channel each of the swatch's fill colour.
#include "window/form1.h"

#include "controls/numberformat.h"
#include "render/sliderscale.h"

#include <cstdlib>

namespace {

// A whole number of degrees without its sign, then the degree mark.
QString degrees(std::int16_t value)
{
    return Controls::formatWhole(std::abs(int(value))) + QLatin1Char('\'');
}

// The compass point the latitude names.
QString compassPrefix(std::int16_t latitude)
{
    if (latitude == -180 || latitude == 180)
        return QStringLiteral("Lighting Angle: S, ");
    if (latitude < -90)
        return QStringLiteral("Lighting Angle: SW, ");
    if (latitude == -90)
        return QStringLiteral("Lighting Angle: W, ");
    if (latitude < 0)
        return QStringLiteral("Lighting Angle: NW, ");
    if (latitude == 0)
        return QStringLiteral("Lighting Angle: N, ");
    if (latitude < 90)
        return QStringLiteral("Lighting Angle: NE, ");
    if (latitude == 90)
        return QStringLiteral("Lighting Angle: E, ");
    return QStringLiteral("Lighting Angle: SE, ");
}

} // namespace

void Form1::scrLatitude_Change()
{
    const std::int16_t v = scrLatitude.Value();
    Label1[0].setCaption(compassPrefix(v) + degrees(v));
    ChangeLightpos();
}

void Form1::scrLatitude_Scroll()
{
    scrLatitude_Change();
}

void Form1::scrLongitude_Change()
{
    const std::int16_t v = scrLongitude.Value();
    if (v == 0)
        Label1[1].setCaption(QStringLiteral("Shadow: Fully Visible"));
    else if (v == -180 || v == 180)
        Label1[1].setCaption(QStringLiteral("Shadow: Occluded"));
    else if (v < 0)
        Label1[1].setCaption(QStringLiteral("Shadow: Beginning, ") + degrees(v));
    else
        Label1[1].setCaption(QStringLiteral("Shadow: Declining, ") + degrees(v));
    ChangeLightpos();
}

void Form1::scrLongitude_Scroll()
{
    scrLongitude_Change();
}

void Form1::ChangeLightpos()
{
    // Write x, y and z; w keeps its 0
    const Graphics::Vector v = Render::lightposFor(scrLatitude.Value(), scrLongitude.Value());
    lightpos.z = v.z;
    lightpos.x = v.x;
    lightpos.y = v.y;
}

void Form1::scrRGB_Change(std::int16_t Index)
{
    // Replace the one channel the slider holds; the other bytes survive the
    // round trip unchanged
    Graphics::Color c = Graphics::ColorFromLong(Shape1.FillColor());
    if (Index >= 0 && Index < std::int16_t(scrRGB.size())) {
        const float channel =
            static_cast<float>(double(static_cast<float>(scrRGB[Index].Value())) / 255.0);
        if (Index == 0)
            c.r = channel;
        else if (Index == 1)
            c.g = channel;
        else
            c.b = channel;
    }
    Shape1.setFillColor(Graphics::ColorToLong(c));
}

void Form1::scrRGB_Scroll(std::int16_t Index)
{
    scrRGB_Change(Index);
}
