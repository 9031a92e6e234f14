// A scroll bar with a 16-bit Value and the two events the handlers know:
// Change and Scroll. A vertical bar grows downwards: at Max the thumb is at
// the bottom.
//
// Which Qt signal of the inner QScrollBar raises which event:
//
//   user action                  Qt signals                            event
//   arrow, trough click, key,    valueChanged, slider not down         Change
//   wheel, setValue
//   thumb pressed                sliderPressed                         (Value noted)
//   thumb moved                  valueChanged, slider down             Scroll, Value already new
//   thumb released               sliderReleased                        Change if Value differs
//                                                                      from the noted one
//
// Keys, whatever the orientation: Left and Up step down, Right and Down step
// up, PgUp and PgDn move by LargeChange, Home and End go to Min and Max. (A
// plain horizontal QScrollBar has its arrow keys the other way round.) The
// bar takes the focus by click and by Tab, and shows it with a ring all
// round that stands out at least 3.5 : 1 from what lies next to it
// (controls/focusring.h), whatever the style.
//
// A screen reader sees a slider whose value is what its caption shows
// (setSpokenValue), labelled by that caption; setting the value from there
// moves the bar to the nearest position and raises Change.
#pragma once

#include "controls/twips.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace Controls {

class Form;
class ScrollBarWidget;

enum class Orientation { Horizontal, Vertical };

// A bar's range and steps; members left out keep the platform's defaults.
struct ScrollSettings {
    std::int16_t min = 0;
    std::int16_t max = 32767;
    std::int16_t smallChange = 1;
    std::int16_t largeChange = 1;
    std::int16_t value = 0;
};

class ScrollBar : public QObject
{
    Q_OBJECT

public:
    ScrollBar(Form &form, Orientation orientation, const Twips &place, int tabIndex,
              const ScrollSettings &settings);

    std::int16_t Value() const;
    std::int16_t Min() const;
    std::int16_t Max() const;
    std::int16_t SmallChange() const;
    std::int16_t LargeChange() const;

    // A value outside Min ... Max is clamped. A new value raises Change.
    void setValue(std::int16_t value);
    void setMin(std::int16_t min);
    void setMax(std::int16_t max);
    void setSmallChange(std::int16_t step);
    void setLargeChange(std::int16_t step);

    // What a screen reader is told of the bar's value: `text`, the words its
    // caption shows for the present position; `number`, a position's value
    // in the caption's units; `caption`, the control that shows them. Until
    // set, the position itself.
    void setSpokenValue(std::function<QString()> text, std::function<double(std::int16_t)> number,
                        QWidget *caption);

    // Lays the bar over every control that overlaps it, so that a click
    // anywhere on it reaches it.
    void bringToFront();

    QWidget *widget() const;

signals:
    void Change();
    void Scroll();

private:
    ScrollBarWidget *bar;
    int valueAtPress = 0;
};

} // namespace Controls
