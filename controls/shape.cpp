/*
 * Draws a rectangle filled with a colour long and outlined by a black one-pixel line, placed on a
 * form beneath its sibling controls. Setting the fill colour repaints only when the colour
 * changes.
 */
#include "controls/shape.h"

#include "controls/form.h"
#include "pictures/texture.h"

#include <QPainter>
#include <QWidget>

namespace Controls {

class ShapeWidget : public QWidget
{
public:
    using QWidget::QWidget;

    std::int32_t fillColor = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(Pictures::rgbFromColorLong(fillColor)));
        painter.setPen(QPen(Qt::black, 0));
        // With a cosmetic pen, drawRect covers one pixel more than the rectangle's width and
        // height, so shrinking it by one keeps the right and bottom edges of the outline inside
        // the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

Shape::Shape(Form &form, const Twips &place, std::int32_t fillColor)
    : shape(new ShapeWidget(form.widget()))
{
    form.place(shape, place);
    shape->fillColor = fillColor;
    // Beneath the controls that take input, like a label
    shape->lower();
}

std::int32_t Shape::FillColor() const
{
    return shape->fillColor;
}

void Shape::setFillColor(std::int32_t color)
{
    // An unchanged colour skips the repaint.
    if (color == shape->fillColor)
        return;
    shape->fillColor = color;
    shape->update();
}

QWidget *Shape::widget() const
{
    return shape;
}

} // namespace Controls
