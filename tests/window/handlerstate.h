// What the window's handler tests share: a slider picked per table row,
// a move that always raises Change, and everything a handler may write,
// as one text to compare.
#pragma once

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
