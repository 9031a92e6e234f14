// Where the style draws the parts of a scroll bar, so tests can click an
// arrow or the trough and grab the thumb.
#pragma once

#include "controls/scrollbar.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

inline QRect scrollBarPart(const Controls::ScrollBar &bar, QStyle::SubControl part)
{
    const auto *widget = qobject_cast<const QScrollBar *>(bar.widget());
    QStyleOptionSlider option;
    option.initFrom(widget);
    option.orientation = widget->orientation();
    if (widget->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = widget->minimum();
    option.maximum = widget->maximum();
    option.sliderPosition = widget->sliderPosition();
    option.sliderValue = widget->value();
    option.singleStep = widget->singleStep();
    option.pageStep = widget->pageStep();
    option.upsideDown = widget->invertedAppearance();
    return widget->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, widget);
}
