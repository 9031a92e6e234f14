#include "window/windowhost.h"

#include "platform/doevents.h"
#include "window/form1.h"

WindowHost::WindowHost(Form1 &window)
    : guard(&window)
    , window(&window)
    , lens(window.optFocus[0].Value())
{
}

std::int32_t WindowHost::lightColor()
{
    return window->Shape1.FillColor();
}

std::int16_t WindowHost::gammaValue()
{
    return window->scrGamma.Value();
}

std::int16_t WindowHost::intensityValue()
{
    return window->scrIntensity.Value();
}

Graphics::Vector WindowHost::lightpos()
{
    return window->lightpos;
}

float WindowHost::lensfactor()
{
    return window->lensfactor;
}

std::int16_t WindowHost::phongValue()
{
    return window->scrPhongCo.Value();
}

bool WindowHost::lensSelected()
{
    return lens;
}

void WindowHost::setRenderEnabled(bool enabled)
{
    if (window)
        window->Command3.setEnabled(enabled);
}

std::int32_t WindowHost::texturePoint(float u, float v)
{
    return window ? window->Picture2.Point(u, v) : -1;
}

void WindowHost::imagePSet(float x, float y, std::int32_t color)
{
    if (window)
        window->Picture1.PSet(x, y, color);
}

void WindowHost::doEvents()
{
    Platform::DoEvents();
    window = guard.data();
    lens = window && window->optFocus[0].Value();
}

bool WindowHost::stopRequested()
{
    return !window || window->form.closing();
}
