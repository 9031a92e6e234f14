// A rectangle shape: filled solid with FillColor inside a one-pixel black
// border. It takes no focus and raises no event.
#pragma once

#include "controls/twips.h"

#include <cstdint>

class QWidget;

namespace Controls {

class Form;
class ShapeWidget;

class Shape
{
public:
    Shape(Form &form, const Twips &place, std::int32_t fillColor);

    // A colour long 0x00BBGGRR; a read returns the last value written.
    std::int32_t FillColor() const;
    void setFillColor(std::int32_t color);

    QWidget *widget() const;

private:
    ShapeWidget *shape;
};

} // namespace Controls
