// What the window's handler tests share: a slider picked per table row,
// a move that always raises Change, and everything a handler may write,
// as one text to compare.
#pragma once

#include "render/sliderscale.h"
#include "window/form1.h"
#include "support/floatbits.h"

#include <QStringList>

#include <functional>

using BarOf = std::function<Controls::ScrollBar &(Form1 &)>;
using StateOf = std::function<QString(const Form1 &)>;
Q_DECLARE_METATYPE(BarOf)
Q_DECLARE_METATYPE(StateOf)

// Sets a slider so that its Change handler runs even when the value is the
// one it already holds.
inline void moveTo(Controls::ScrollBar &bar, int value)
{
    if (bar.Value() == value)
        bar.setValue(std::int16_t(value == bar.Min() ? value + 1 : value - 1));
    bar.setValue(std::int16_t(value));
}

inline QString hexBits(float f)
{
    return QString::number(bitsOf(f), 16);
}

// Every value a handler of the window may write.
inline QString wholeState(const Form1 &f)
{
    return QStringList{f.Label1[0].Caption(), f.Label1[1].Caption(), f.Label3.Caption(),
                       f.Label4.Caption(),    f.Label5.Caption(),    f.optFocus[0].Caption(),
                       hexBits(f.lensfactor), hexBits(f.lightpos.x), hexBits(f.lightpos.y),
                       hexBits(f.lightpos.z), hexBits(f.lightpos.w), QString::number(f.Shape1.FillColor(), 16),
                       QString::number(f.optFocus[0].Value())}
        .join(QLatin1Char('|'));
}

// The positions of the window's sliders, as the render layer takes them.
inline Render::SliderPositions positionsOf(const Form1 &f)
{
    Render::SliderPositions positions;
    positions.power = f.scrIntensity.Value();
    positions.gamma = f.scrGamma.Value();
    positions.phong = f.scrPhongCo.Value();
    positions.latitude = f.scrLatitude.Value();
    positions.longitude = f.scrLongitude.Value();
    positions.focalLength = f.scrFocalLength.Value();
    positions.lightColor = Render::lightColorOf(f.scrRGB[0].Value(), f.scrRGB[1].Value(), f.scrRGB[2].Value());
    return positions;
}

// Every value a pass reads, bit for bit, as one text to compare.
inline QString settingsText(const Render::Settings &s)
{
    return QStringList{QString::number(s.lightColor, 16), QString::number(s.gammaValue),
                       QString::number(s.intensityValue), QString::number(s.phongValue),
                       hexBits(s.lightpos.x), hexBits(s.lightpos.y), hexBits(s.lightpos.z), hexBits(s.lightpos.w),
                       hexBits(s.lensfactor)}
        .join(QLatin1Char('|'));
}
